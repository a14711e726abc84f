#include "engine/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    // Symbols are bound as they are first called; none leak into libraries loaded later.
    handle_ = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = soname_ + " could not be loaded: " + (why ? why : "no reason given");
    }
}

SharedLibrary::~SharedLibrary() = default;  // kept loaded: its code may run until the process ends

void* SharedLibrary::Symbol(const char* name) {
    if (!handle_) return nullptr;
    ::dlerror();
    void* found = ::dlsym(handle_, name);
    if (!found) {
        const char* why = ::dlerror();
        error_ = soname_ + " has no " + name + (why ? std::string(": ") + why : std::string());
    }
    return found;
}

}  // namespace engine

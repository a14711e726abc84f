#pragma once
// A library loaded on first use instead of at the program's start. The sound mixer and libcurl
// bring in about a hundred more libraries between them; a headless tool that plays no sound and
// fetches nothing never binds them, so its process starts in a fraction of the time. The game
// still depends on them: a missing one is reported once, by name, and the part that needs it
// stays off (no sound, no transfers).

#include <string>

namespace engine {

class SharedLibrary {
public:
    // Loads the library by its soname (the Debian package's runtime file, e.g. "libcurl.so.4").
    explicit SharedLibrary(const char* soname);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Why loading, or the last Bind, failed: the soname or symbol and the loader's words.
    const std::string& Error() const { return error_; }

    // Points fn at the library's symbol `name`; false (and Error says which) when it has none.
    template <class F> bool Bind(F*& fn, const char* name) {
        fn = reinterpret_cast<F*>(Symbol(name));
        return fn != nullptr;
    }

private:
    void* Symbol(const char* name);
    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine

#include "engine/platform/Browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#endif

namespace engine::browser {

#ifdef __EMSCRIPTEN__

// The page (shell.js) defines these hooks on Module; a page without them ignores the calls.
void StorageChanged() {
    EM_ASM({
        if (Module['spiresiegeStorageChanged']) Module['spiresiegeStorageChanged']();
    });
}

bool OpenInNewTab(const std::string& url) {
    // With "noopener" the browser gives no handle back; a blocked pop-up is the browser's call.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

void FirstFramePresented(double msSinceStart) {
    EM_ASM({
        if (Module['spiresiegeFirstFrame']) Module['spiresiegeFirstFrame']($0);
    }, msSinceStart);
}

namespace {

// A string the page allocated with _malloc (or null), taken over.
std::string Taken(char* text) {
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace

std::string QueryParameter(const std::string& name) {
    return Taken(reinterpret_cast<char*>(EM_ASM_INT({
        var link = new URLSearchParams(window.location.search).get(UTF8ToString($0));
        if (!link) return 0;
        var size = lengthBytesUTF8(link) + 1;
        var p = _malloc(size);
        stringToUTF8(link, p, size);
        return p;
    }, name.c_str())));
}

std::string WebGlRenderer() {
    return Taken(reinterpret_cast<char*>(EM_ASM_INT({
        var gl = typeof GLctx !== 'undefined' ? GLctx : null;
        if (!gl) return 0;
        var info = gl.getExtension('WEBGL_debug_renderer_info');
        var name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
        if (!name) return 0;
        var size = lengthBytesUTF8(name) + 1;
        var p = _malloc(size);
        stringToUTF8(name, p, size);
        return p;
    })));
}

#else

void StorageChanged() {}
bool OpenInNewTab(const std::string&) { return false; }
void FirstFramePresented(double) {}
std::string QueryParameter(const std::string&) { return {}; }
std::string WebGlRenderer() { return {}; }

#endif

}  // namespace engine::browser

#pragma once
// What the game asks of the page when it runs in a browser. On the desktop every call does
// nothing (and InBrowser() is false), so callers need no build switch of their own.
//
//   StorageChanged()   a save was completed: the page copies the data directory to IndexedDB
//   OpenInNewTab(url)  "more games" and rating addresses
//   FirstFramePresented()  tells the page (and its tests) that the game is on screen

#include <string>

namespace engine::browser {

constexpr bool InBrowser() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

void StorageChanged();
bool OpenInNewTab(const std::string& url);
void FirstFramePresented(double msSinceStart);
// A parameter of the page's address ("?link=...", "?level=3"), decoded; empty when it is not
// there, or on the desktop.
std::string QueryParameter(const std::string& name);
inline std::string LaunchLink() { return QueryParameter("link"); }
// The page's WebGL renderer as the browser names it to pages that ask ("ANGLE (..., SwiftShader
// ...)"); empty when the browser hides it, or on the desktop.
std::string WebGlRenderer();

}  // namespace engine::browser

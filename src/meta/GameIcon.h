#pragma once
// The game's icon, drawn with its own shapes: the hero's head in front of a stone tower with a
// pennant, on a rounded sky tile. Used for the launcher's icon files (`spiresiege render-icon`)
// and as the window's icon.

#include <SDL_surface.h>

#include <string>

namespace GameIcon {

constexpr int kMinSize = 16;
constexpr int kMaxSize = 1024;

enum class Form {
    Tile,      // the rounded tile, see-through outside it (launchers, the window)
    FullBleed  // sky to every edge, the picture inside the middle circle of 80 % of the size, for
               // home screens that cut icons to their own shape (a web app's "maskable" icon)
};

// A size×size ARGB8888 surface (straight alpha); null on failure. The caller frees it.
SDL_Surface* Render(int size, Form form = Form::Tile);
// Writes the icon as an RGBA PNG; false with the reason in `error`.
bool WritePng(int size, const std::string& path, std::string& error, Form form = Form::Tile);

}  // namespace GameIcon

#pragma once
// The game's icon, drawn with its own shapes: the hero's head in front of a stone tower with a
// pennant, on a rounded sky tile. Used for the launcher's icon files (`spiresiege render-icon`)
// and as the window's icon.

#include <SDL_surface.h>

#include <string>

namespace GameIcon {

constexpr int kMinSize = 16;
constexpr int kMaxSize = 1024;

// A size×size ARGB8888 surface (straight alpha, see-through outside the tile); null on failure.
// The caller frees it.
SDL_Surface* Render(int size);
// Writes the icon as an RGBA PNG; false with the reason in `error`.
bool WritePng(int size, const std::string& path, std::string& error);

}  // namespace GameIcon

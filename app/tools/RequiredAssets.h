#pragma once
// The shipped files nothing can run without: the level sheet and the tutorial's level (the
// game) and the two skeleton rigs every character is built from (the game and the tools).
// Checked at start, so a missing or broken one stops the run with one line naming the path and
// SPIRESIEGE_ASSETS, instead of characters without animations whose turns never end.

#include <optional>
#include <string>

// Null when every required file is there and the rigs load; otherwise the one line to print.
std::optional<std::string> MissingRequiredAsset(bool withLevelSheet);

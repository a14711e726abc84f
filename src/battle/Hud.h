#pragma once
// The battle's interface: level badge (top centre), settings (top left) with the design mode's
// hidden button beside it, restart (top right), the camera's pan arrows (bottom corners) and
// the coming-soon panel. Every press on them belongs to the interface and never reaches a floor.
// Screen rects (canvas pixels, 540×960, centres): badge 220×64 at (270, 56), settings and
// restart 72×72 at (56, 56) and (484, 56), hidden button 60×72 at (126, 56), arrows 64×64 in the
// bottom corners at (50, 902) and (490, 902).

#include <functional>

namespace engine {
class Node;
class UIText;
}  // namespace engine

struct Hud {
    engine::Node* canvas = nullptr;
    engine::Node* levelBadge = nullptr;
    engine::UIText* levelText = nullptr;  // "LEVEL n"; SetHudLevel writes it
    engine::Node* restartButton = nullptr;
    engine::Node* settingsButton = nullptr;
    // Design mode's hidden button: an invisible UIButton with no action until design mode sets
    // its onClick.
    engine::Node* cheatButton = nullptr;
    engine::Node* moveLeftButton = nullptr;
    engine::Node* moveRightButton = nullptr;
    engine::Node* comingSoonPanel = nullptr;
};

// Writes the level badge's text.
void SetHudLevel(engine::UIText* text, int level);

// Builds the canvas and its widgets; the buttons call the battle's controllers, the settings
// button calls onSettings.
Hud BuildHud(std::function<void()> onSettings = nullptr);

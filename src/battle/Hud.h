#pragma once
// The battle's interface: level label, restart button, camera pan arrows and the coming-soon
// panel. Every press on them belongs to the interface and never reaches a floor.

namespace engine {
class Node;
class UIText;
}

struct Hud {
    engine::Node* canvas = nullptr;
    engine::Node* moveLeftButton = nullptr;
    engine::Node* moveRightButton = nullptr;
    engine::Node* comingSoonPanel = nullptr;
    engine::UIText* levelText = nullptr;  // "LEVEL n"; SetLevel writes it
};

// Writes the level badge's text.
void SetHudLevel(engine::UIText* text, int level);

// Builds the canvas and its widgets; the buttons call the battle's controllers.
Hud BuildHud();

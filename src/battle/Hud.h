#pragma once
// The battle's interface: level label, restart button, camera pan arrows and the coming-soon
// panel. Every press on them belongs to the interface and never reaches a floor.

namespace engine {
class Node;
}

struct Hud {
    engine::Node* canvas = nullptr;
    engine::Node* moveLeftButton = nullptr;
    engine::Node* moveRightButton = nullptr;
    engine::Node* comingSoonPanel = nullptr;
};

// Builds the canvas and its widgets; the buttons call the battle's controllers.
Hud BuildHud();

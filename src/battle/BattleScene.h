#pragma once
// The battle scene ("GameScene"): camera rig, controllers, presentation singletons, the tower
// holder and the interface, built the same way for the window, tools and tests.

#include <functional>

namespace engine {
class Node;
}
class GameController;

struct BattleSceneOptions {
    // When set, the scene opens on this level (designers' tools); otherwise the stored one.
    int startLevel = -1;
    // Puts the scene's controller on its node; the tutorial brings its own. Default: GameController.
    std::function<GameController*(engine::Node*)> makeController;
    // The tutorial plays its own level asset and has no LevelController.
    bool withLevelController = true;
    // Seconds the opening camera overview takes; tools wait this long before the first tap.
    static constexpr float kOverviewSeconds = 2.3f;
};

// Registers every template the battle uses (towers, floors, hero, occupants, effects). Safe
// to call more than once.
void RegisterBattleTemplates();

// Builds the scene into the current (empty) scene; returns its controller.
GameController* BuildBattleScene(const BattleSceneOptions& options = {});


#pragma once
// The battle scene ("GameScene"): camera rig, controllers, presentation singletons, the tower
// holder and the interface, built the same way for the window, tools and tests.

struct BattleSceneOptions {
    // When set, the scene opens on this level (designers' tools); otherwise the stored one.
    int startLevel = -1;
    // Seconds the opening camera overview takes; tools wait this long before the first tap.
    static constexpr float kOverviewSeconds = 2.3f;
};

// Registers every template the battle uses (towers, floors, hero, occupants, effects). Safe
// to call more than once.
void RegisterBattleTemplates();

// Builds the scene into the current (empty) scene.
void BuildBattleScene(const BattleSceneOptions& options = {});

// Registers "GameScene" with the scene manager.
void RegisterBattleScene();

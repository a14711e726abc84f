#pragma once
// The game's scenes and their order: "StartScene" → "MainMenu" → "Tutorial" (until it is won)
// or "GameScene"; the tutorial ends by loading "GameScene".
//
// "Tutorial" and "GameScene" are registered with preload steps (templates, character and hero
// skeletons, synthesised sounds, fonts), so the menu's background load does real work one step
// per frame while the menu keeps drawing.

#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"

struct SceneFlowOptions {
    // The shipped level sheet's text ("ExcelLevelDesign"); empty when unreadable.
    std::function<std::string()> readLevelSheet;
    // The tutorial's level asset (a one-level sheet).
    std::function<std::string()> readTutorialLevel;
};

// Registers "StartScene", "MainMenu", "Tutorial" and "GameScene".
void RegisterGameScenes(const SceneFlowOptions& options);

// The work the battle and the tutorial can do before their objects exist.
std::vector<engine::SceneManager::Builder> BattlePreloadSteps();

// Builds the start scene into the current scene (the first scene of a run).
void BuildStartScene();

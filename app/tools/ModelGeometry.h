#pragma once
// The places the battle model needs (where the hero lands, where shooters shoot from, how far
// apart floors and towers stand, how fast shots fly), measured on the game's own battle scene.

#include <vector>

#include "solver/BattleModel.h"

// Builds a small level headless and reads it; leaves the engine reset. Falls back to the
// model's defaults when the scene cannot be built.
solver::Geometry MeasureGameGeometry();

// The level numbers that have a captive, from the records the game loads.
std::vector<int> CaptiveLevels();

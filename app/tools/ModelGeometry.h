#pragma once
// The places and times the battle model needs (where the hero lands, where shooters shoot from,
// how far apart floors and towers stand, how fast shots fly, how long each step of a turn takes),
// measured on the game's own battle scene.

#include <vector>

#include "solver/BattleModel.h"

// Builds a small level headless and reads it; leaves the engine reset. Falls back to the
// model's defaults when the scene cannot be built.
solver::Geometry MeasureGameGeometry();

// When the battle's steps take place: the kinds' delays, the templates' launch delays and the
// rigs' animation lengths, in whole frames. Leaves the engine reset; the model's defaults for
// what cannot be read.
solver::Timings MeasureGameTimings();

// The level numbers that have a captive, from the records the game loads.
std::vector<int> CaptiveLevels();

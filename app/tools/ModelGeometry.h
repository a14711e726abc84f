#pragma once
// The battle model's places and times for the level tools, read from a small level of the
// game's own built headless (battle/ModelMeasures reads them; the game reads its running levels).

#include "battle/ModelMeasures.h"
#include "solver/BattleModel.h"

// Builds the probe level headless and reads it; leaves the engine reset. Falls back to the
// model's defaults for what the scene cannot give.
solver::Geometry MeasureGameGeometry();
solver::Timings MeasureGameTimings();

#pragma once
// The places and times the battle model needs (where the hero lands, where shooters shoot from,
// how far apart floors and towers stand, how fast shots fly, how long each step of a turn takes),
// read from a level standing on the battle scene. The battle reads them from every level it
// builds; the level tools read them from a small level of their own (app/tools/ModelGeometry).

#include <vector>

#include "solver/BattleModel.h"

class GameController;

// Reads `gc`'s running level. What it does not show (an archer alone on a floor, a two-headed
// dragon, a hero tower of two floors) keeps the value in `from`.
solver::Geometry ReadModelGeometry(GameController& gc, solver::Geometry from = {});

// The kinds' own delays, then the templates' launch delays and the rigs' animation lengths of
// what stands in `gc`'s level (the hero's rig as he wears it), in whole frames. What the level
// does not hold keeps the value in `from`.
solver::Timings ReadModelTimings(GameController& gc, solver::Timings from = {});

// The level numbers that have a captive, from the records the game loads.
std::vector<int> CaptiveLevels();

#pragma once
// `levels solve SHEET [--level N] [--json]`: proves each level on the battle model (see
// solver/LevelSolver.h). Returns 0 when every level asked for can be won, 1 when one cannot,
// 2 for a sheet that cannot be read or parsed or a level that is not in it.
// `levels generate --count N --from LEVEL [--sheet SHEET]`: new level blocks in the sheet format,
// each proven winnable and lost by some orders, about as hard as LEVEL of the sheet.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "solver/BattleModel.h"
#include "solver/LevelSolver.h"

struct SolveCommand {
    std::string sheet;
    int level = 0;  // 0: every level
    bool json = false;
    int threads = 0;            // 0: every core
    solver::Geometry geometry;  // the scene's layout (ModelGeometry measures the game's)
    solver::Timings timings;   // when its steps take place (MeasureGameTimings)
    std::vector<int> captiveLevels;  // levels with a captive (ModelGeometry's CaptiveLevels)
};
int RunLevelsSolve(const SolveCommand& command, std::ostream& out, std::ostream& err);
// `levels curve SHEET`: the sensible player's win rate per level and per block of ten, the kinds
// each level introduces, and the difficulty curve's rules; 0 when they hold, 1 when not.
int RunLevelsCurve(const SolveCommand& command, std::ostream& out, std::ostream& err);
// The rules of the campaign's difficulty curve that these reports (every level, in order) break:
// levels 1-10 won by a sensible player at least 0.8 of the time, later ones within 0.15 to 0.95;
// blocks of ten from level 11 within 0.05 of the block before or lower, at most one breather
// (0.9 or more) each, the last block the hardest; no level lost by every sensible first tap; a
// level that introduces a kind won by a sensible player at least 0.7 of the time, and the kind met
// again within three levels.
std::vector<std::string> CurveFindings(const std::vector<solver::LevelReport>& reports);

struct GenerateCommand {
    std::string sheet;
    int count = 1;
    int from = 1;
    uint64_t seed = 1;
    int threads = 0;
    double target = -1;  // the sensible player's win rate to aim at; < 0: the source level's
    bool tune = false;   // tune each accepted draft's strengths to the target
    int number = 0;      // the first block's level number; 0: after the sheet's last
    int floors = 0;      // floors per tower, about; 0: the source level's
    solver::Geometry geometry;
    solver::Timings timings;   // when its steps take place (MeasureGameTimings)
    std::vector<int> captiveLevels;
};
int RunLevelsGenerate(const GenerateCommand& command, std::ostream& out, std::ostream& err);

// `levels tune SHEET --level N --target R`: the level's block with its occupants' strengths
// scaled, one at a time, until a sensible player wins about R of the time; 0 when it got within
// --tolerance, 1 when not (the closest block is still printed).
struct TuneCommand {
    std::string sheet;
    int level = 0;
    double target = -1;
    double tolerance = 0.05;
    solver::Geometry geometry;
    solver::Timings timings;   // when its steps take place (MeasureGameTimings)
    std::vector<int> captiveLevels;
};
int RunLevelsTune(const TuneCommand& command, std::ostream& out, std::ostream& err);

// Adds `solve`, `curve`, `generate` and `tune` under the game's `levels` subcommand.
struct LevelsProofCommands {
    CLI::App* solve = nullptr;
    SolveCommand solveCommand;
    CLI::App* curve = nullptr;
    SolveCommand curveCommand;
    CLI::App* generate = nullptr;
    GenerateCommand generateCommand;
    CLI::App* tune = nullptr;
    TuneCommand tuneCommand;
};
void AddLevelsProofCommands(CLI::App& levels, LevelsProofCommands& command);

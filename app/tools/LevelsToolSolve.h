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

struct SolveCommand {
    std::string sheet;
    int level = 0;  // 0: every level
    bool json = false;
    int threads = 0;            // 0: every core
    solver::Geometry geometry;  // the scene's layout (ModelGeometry measures the game's)
    std::vector<int> captiveLevels;  // levels with a captive (ModelGeometry's CaptiveLevels)
};
int RunLevelsSolve(const SolveCommand& command, std::ostream& out, std::ostream& err);

struct GenerateCommand {
    std::string sheet;
    int count = 1;
    int from = 1;
    uint64_t seed = 1;
    int threads = 0;
    solver::Geometry geometry;
    std::vector<int> captiveLevels;
};
int RunLevelsGenerate(const GenerateCommand& command, std::ostream& out, std::ostream& err);

// Adds `solve` and `generate` under the game's `levels` subcommand.
struct LevelsProofCommands {
    CLI::App* solve = nullptr;
    SolveCommand solveCommand;
    CLI::App* generate = nullptr;
    GenerateCommand generateCommand;
};
void AddLevelsProofCommands(CLI::App& levels, LevelsProofCommands& command);

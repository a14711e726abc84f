#pragma once
// `levels check SHEET [--json]`: parses a level sheet the way the game does and prints one
// line per level, or with json the parsed records. The parser's error lines are always
// collected, as in design mode. Returns the exit code: 0 when the sheet parses, 1 otherwise.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelData.h"
#include "solver/BattleModel.h"

int RunLevelsCheck(const std::string& sheet, bool json, std::ostream& out, std::ostream& err);

// The same, for a sheet already read into memory.
int CheckLevelSheet(std::string_view csvContent, bool json, std::ostream& out, std::ostream& err);

// `levels solve SHEET [--level N] [--json]`: proves each level on the battle model (see
// solver/LevelSolver.h). Returns 0 when every level asked for can be won, 1 when one cannot,
// 2 for a sheet that cannot be read or parsed or a level that is not in it.
struct SolveCommand {
    std::string sheet;
    int level = 0;  // 0: every level
    bool json = false;
    int threads = 0;  // 0: every core
    solver::Geometry geometry;  // the scene's layout (ModelGeometry measures the game's)
};
int RunLevelsSolve(const SolveCommand& command, std::ostream& out, std::ostream& err);

// `levels generate --count N --from LEVEL [--sheet SHEET]`: new level blocks in the sheet format,
// each proven winnable and not won by every order, about as hard as LEVEL of the sheet.
struct GenerateCommand {
    std::string sheet;
    int count = 1;
    int from = 1;
    uint64_t seed = 1;
    int threads = 0;
    solver::Geometry geometry;
};
int RunLevelsGenerate(const GenerateCommand& command, std::ostream& out, std::ostream& err);

// {"levels":[...],"log":[...]} of a parsed sheet.
std::string LevelsToJson(const std::vector<LevelData>& levels, const std::vector<std::string>& log);

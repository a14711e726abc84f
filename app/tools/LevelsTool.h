#pragma once
// `levels check SHEET [--json]`: parses a level sheet the way the game does and prints one
// line per level, or with json the parsed records. The parser's error lines are always
// collected, as in design mode. Returns the exit code: 0 when the sheet parses, 1 otherwise.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelData.h"

int RunLevelsCheck(const std::string& sheet, bool json, std::ostream& out, std::ostream& err);

// The same, for a sheet already read into memory.
int CheckLevelSheet(std::string_view csvContent, bool json, std::ostream& out, std::ostream& err);

// {"levels":[...],"log":[...]} of a parsed sheet.
std::string LevelsToJson(const std::vector<LevelData>& levels, const std::vector<std::string>& log);

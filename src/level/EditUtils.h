#pragma once
// The level-design sheet: comma-separated text, one block per level from a "Level" line to an
// "End" line. Parsing never throws and never reads outside the text, whatever it holds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelData.h"
#include "level/LevelParseLog.h"

// What one level may hold. A level beyond them is refused with one message (the shipped levels
// hold at most 3 enemy towers, 7 floors and 3 occupants per floor): building the scene, the
// solver and the camera are made for levels a player can see and tap.
struct LevelLimits {
    size_t towers = 64;     // enemy towers per level
    size_t floors = 1000;   // floors per tower, the player's included
    size_t occupants = 16;  // occupants per floor
};

class EditUtils {
public:
    // A bigger sheet is refused: parsing takes several times the text's size in memory, and
    // a thousand designed levels fill about a quarter of a megabyte.
    static constexpr size_t kMaxSheetBytes = size_t{16} << 20;

    using Limits = LevelLimits;

    // The levels of the sheet, in block order, or nullopt when the sheet fails. On failure
    // `error` (when given) receives a description naming the level, tower and row where known.
    // Error lines (skipped occupants, unknown kinds) go to `log` when one is given.
    // A strength must be a 32-bit integer; one whose digits go beyond 64-bit arithmetic refuses
    // the sheet (a shorter one too big for 32 bits skips its occupant with a log line, as any
    // other strength that is no integer).
    static std::optional<std::vector<LevelData>> CreateLevelDatas(std::string_view csvContent,
                                                                  LevelParseLog* log = nullptr,
                                                                  std::string* error = nullptr,
                                                                  const Limits& limits = Limits{});

    // Cell trimming: carriage returns, line feeds and spaces off both ends, then every
    // character of the text that is not allowed is trimmed off both ends in turn, so junk
    // at the ends goes while the inside stays.
    static std::string Trim(std::string_view text);
    // A-Z, a-z, 0-9, '_', '/', '[' and ']'.
    static bool IsAllowCharacter(char c);

    // Decimal integer with optional sign and surrounding white space; nullopt when the text
    // is anything else or does not fit in 32 bits.
    static std::optional<int> ParseInt(std::string_view text);
    // The kind an occupant name stands for: the last type, in enumeration order, whose name is
    // inside `name` (letter case matters) and at most two characters shorter. NONE when none.
    static EntityType MatchEntityType(std::string_view name);
};

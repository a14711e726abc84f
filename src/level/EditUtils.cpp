/*
 * Turns comma-separated level sheets into LevelData records, or into one error text for the whole
 * sheet. CreateLevelDatas checks the size and hands the text to a SheetParser, which strips
 * spaces, cuts the text into lines, finds the blocks and reads each through a BlockGrid: first the
 * player's two columns, then two columns per enemy tower. Lines and cells are views into the
 * parser's own text buffer, so that buffer must stay unchanged while they are in use. A
 * SheetFailure gives up the whole sheet and is caught in CreateLevelDatas, while an enemy occupant
 * with a missing or non-integer strength is only logged and skipped.
 */
#include "level/EditUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/Utils.h"

namespace {

// Error lines shown in design mode; the spacing is part of the designers' habit, keep it.
constexpr const char* kUnknownKindLine =
    "Something gone wrong, level {0}, tower {1}, row {2}, enemy type {3}, power {4}, ";
// {5} takes a sentence built by the caller, which says why the occupant was skipped.
constexpr const char* kBadStrengthLine =
    "Something gone wrong, level {0}, tower {1}, row {2},  enemy type {3}, power {4}\n{5}";
// Here {3} and {4} are the whole cells, not one occupant's piece, so the designer can compare the
// two lists.
constexpr const char* kMissingStrengthLine =
    "Something gone wrong, level {0},  tower {1}, row {2}, enemy cell {3}, power cell {4}\n{5}";

// Looked for anywhere inside a line's first cell, so "Level1" opens a block too.
constexpr std::string_view kLevelMark = "Level";
// Compared with a whole trimmed cell. It has two uses: as a first cell it closes a block, and in
// the width line it marks the end of the used columns.
constexpr std::string_view kEndMark = "End";

// The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimWhite(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

// Strips every repeat of c from both ends and leaves those inside: "--A-B-" with '-' gives "A-B".
std::string_view TrimChar(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

// Cell trimming only ever cuts from the ends, so the result is a view into the cell.
std::string_view TrimView(std::string_view text) {
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n' || text.front() == ' '))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    // The loop walks this fixed copy while text itself shrinks, so each character of the original
    // cell gets its turn. For "#-A-#", '#' leaves "-A-", then '-' leaves "A".
    const std::string_view firstPass = text;
    for (char c : firstPass) {
        // A cell made only of characters that are not allowed ends up empty here.
        if (text.empty()) break;
        if (!EditUtils::IsAllowCharacter(c)) text = TrimChar(text, c);
    }
    return text;
}

// Gives one part more than there are separators: an empty text yields one empty part, and "a//b"
// yields "a", "" and "b". The parts are views into s, and whatever out held before is dropped.
void Split(std::string_view s, char separator, std::vector<std::string_view>& out) {
    out.clear();
    // A first pass counts the separators, so that out grows at most once.
    size_t parts = 1;
    const char* const end = s.data() + s.size();
    for (const char* at = s.data(); at != end; ++at) {  // a default view's data() is null: no memchr on it
        at = static_cast<const char*>(std::memchr(at, separator, static_cast<size_t>(end - at)));
        if (!at) break;
        ++parts;
    }
    out.reserve(parts);
    size_t start = 0;
    while (true) {
        size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(s.substr(start));
            return;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Sheet text quoted in a message: control bytes (NUL, escape...) written as \xNN so they
// reach no terminal raw, and a huge cell cut short.
std::string Shown(std::string_view text) {
    constexpr size_t kMaxShown = 200;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // be escaped as if they were control bytes.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02X}", c);
        else out.push_back(text[i]);
    }
    // The limit counts bytes read, not written: one control byte becomes four characters, such as
    // \x09 for a tab.
    if (text.size() > kMaxShown) out += "...";
    return out;
}

// Thrown from any depth of the parser to abandon the sheet. CreateLevelDatas catches it and passes
// the description on.
struct SheetFailure {
    std::string description;
};

// Digits (with an optional sign) that 64-bit arithmetic cannot hold: no strength, ever.
bool BeyondSixtyFourBits(std::string_view text) {
    text = TrimWhite(text);
    // The sign is dropped, so the same limit on the digits holds for both directions.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    // Text that is not purely digits is no huge number; ParseInt turns it down instead.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    constexpr std::string_view kMax = "9223372036854775807";
    // With leading zeros gone, a longer text is a larger number, and for equal lengths the
    // character order is the numeric order.
    return text.size() > kMax.size() || (text.size() == kMax.size() && text > kMax);
}

// One level block: its lines long enough to hold W cells, cut into a W-wide grid.
class BlockGrid {
public:
    // Refills the grid for lines first to last, both included, and forgets the previous block. The
    // cells remain views into the caller's text.
    void Build(const std::vector<std::string_view>& lines, size_t first, size_t last, size_t width) {
        width_ = width;
        cells_.clear();
        sheetLine_.clear();
        cells_.reserve((last - first + 1) * width);
        sheetLine_.reserve(last - first + 1);
        for (size_t i = first; i <= last; ++i) {
            std::string_view line = lines[i];
            // Skipped lines get no row, so grid rows and sheet lines can drift apart; sheetLine_
            // keeps the link for messages.
            if (line.size() < width) continue;  // e.g. the empty tail after the last line feed
            sheetLine_.push_back(i);
            size_t start = 0;
            for (size_t c = 0; c < width; ++c) {
                // After the last cell start is one past the line's size, while a closing comma
                // leaves it equal to the size and still gives one empty cell. "a,b," has size 4:
                // start goes 0, 2, 4 and then 5.
                if (start > line.size()) {
                    cells_.emplace_back();  // fewer cells than columns: the rest read as empty
                    continue;
                }
                size_t at = line.find(',', start);
                if (at == std::string_view::npos) at = line.size();
                cells_.push_back(line.substr(start, at - start));
                start = at + 1;
            }
        }
    }
    int Rows() const { return static_cast<int>(sheetLine_.size()); }
    // The row must be below Rows(). A column past the width reads as empty; without that check it
    // would run on into the next row's cells, for instance column 1 in a grid of width 1.
    std::string_view Cell(int row, size_t column) const {
        return column < width_ ? cells_[static_cast<size_t>(row) * width_ + column] : std::string_view{};
    }
    // Converts to the 1-based line number quoted in messages.
    size_t SheetLine(int row) const { return sheetLine_[static_cast<size_t>(row)] + 1; }

private:
    size_t width_ = 0;
    // Row after row in one array: the cell at (row, column) sits at row * width_ + column.
    std::vector<std::string_view> cells_;
    std::vector<size_t> sheetLine_;  // 0-based line of the whole sheet for each row
};

class SheetParser {
public:
    SheetParser(LevelParseLog* log, const EditUtils::Limits& limits) : log_(log), limits_(limits) {}

    // Levels are numbered by the order of their blocks, from 1, whatever number the sheet writes
    // beside "Level".
    std::vector<LevelData> Parse(std::string_view csv) {
        RemoveSpaces(csv, text_);
        Split(text_, '\n', lines_);

        std::vector<LevelData> levels;
        int levelNumber = 0;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (!Contains(FirstCell(lines_[i]), kLevelMark)) continue;
            ++levelNumber;
            // The search goes straight to the next "End", so a "Level" line met on the way belongs
            // to this block and opens none of its own.
            size_t last = i;
            while (last < lines_.size() && TrimWhite(FirstCell(lines_[last])) != kEndMark) ++last;
            if (last == lines_.size())
                throw SheetFailure{fmt::format("level {0} (sheet line {1}): no \"End\" line closes the block",
                                               levelNumber, i + 1)};
            levels.push_back(ParseBlock(levelNumber, i, last));
            // Together with the loop's ++i this resumes on the line after "End".
            i = last;
        }
        if (levels.empty()) throw SheetFailure{"the sheet holds no level block (no line starting with \"Level\")"};
        return levels;
    }

private:
    static std::string_view FirstCell(std::string_view line) { return line.substr(0, line.find(',')); }

    // Every space goes before the sheet is cut into cells. Copied a run at a time: a sheet is
    // mostly cells without spaces.
    static void RemoveSpaces(std::string_view csv, std::string& out) {
        // Spaces inside a cell go as well, so "1 2" is later read as 12. Tabs and carriage returns
        // stay and are left to the trimming functions.
        out.clear();
        out.reserve(csv.size());
        while (!csv.empty()) {
            const void* space = std::memchr(csv.data(), ' ', csv.size());
            const size_t run = space ? static_cast<size_t>(static_cast<const char*>(space) - csv.data()) : csv.size();
            out.append(csv.data(), run);
            // Drops the copied run plus the space that ended it; the last run has no such space.
            csv.remove_prefix(space ? run + 1 : run);
        }
    }

    LevelData ParseBlock(int level, size_t first, size_t last) {
        if (last == first)
            throw SheetFailure{fmt::format("level {0} (sheet line {1}): the block has no width line", level, first + 1)};
        // The line after "Level" sets the width: the index of its "End" cell is the number of
        // columns used. "a,b,c,d,End" gives width 4.
        Split(lines_[first + 1], ',', parts_);
        size_t width = 0;
        bool found = false;
        for (; width < parts_.size(); ++width) {
            if (TrimView(parts_[width]) == kEndMark) {
                found = true;
                break;
            }
        }
        if (!found)
            throw SheetFailure{fmt::format("level {0}, row 1 (sheet line {1}): the width line has no \"End\" cell",
                                           level, first + 2)};
        // A block whose "End" line directly follows "Level" lands here too, because that line is
        // then read as the width line.
        if (width == 0)
            throw SheetFailure{fmt::format(
                "level {0}, row 1 (sheet line {1}): the width line starts with \"End\", so no column is used", level,
                first + 2)};

        // Columns 0 and 1 are the player's and each tower takes two more: width 4 gives one tower,
        // width 7 gives two and leaves column 6 unread. The test for 4 keeps width - 2 from
        // wrapping around when the width is 1.
        const size_t towers = width >= 4 ? (width - 2) / 2 : 0;
        // Checked before the grid is built, which also bounds its width: 64 towers allow at most
        // 131 columns.
        if (towers > limits_.towers)
            throw SheetFailure{fmt::format("level {0} (sheet line {1}): {2} enemy towers, more than the {3} a level "
                                           "may hold",
                                           level, first + 2, towers, limits_.towers)};
        // Both readers below work on this grid, so it has to be filled first.
        grid_.Build(lines_, first, last, width);
        LevelData data;
        ReadPlayerColumn(level, data.myTowerData);
        data.enemyTowerDatas.reserve(towers);
        for (size_t t = 0; t < towers; ++t) data.enemyTowerDatas.push_back(ReadEnemyTower(level, t));
        return data;
    }

    // Rows from the bottom storey (N - 2) up to row 3; j counts storeys from the bottom.
    void ReadPlayerColumn(int level, MyTowerData& tower) {
        const int n = grid_.Rows();
        int cells = 0;
        // j moves on with every row, also past cells that hold neither hero nor item. With 8 rows,
        // rows 6, 5, 4 and 3 are storeys 0 to 3.
        for (int row = n - 2, j = 0; row >= 3; --row, ++j) {
            std::string_view cell = grid_.Cell(row, 0);
            std::string_view strengthCell = grid_.Cell(row, 1);
            if (Contains(cell, "MC")) {
                auto strength = EditUtils::ParseInt(strengthCell);
                // Must come before the test of strength: ParseInt gives nullopt for a huge number
                // too, and the error would then only say that it is not an integer.
                RefuseHugeStrength(level, "the hero", row, strengthCell);
                if (!strength)
                    throw SheetFailure{fmt::format("level {0}, row {1} (sheet line {2}): the hero's strength \"{3}\" "
                                                   "is not an integer",
                                                   level, row, grid_.SheetLine(row), Shown(TrimWhite(strengthCell)))};
                // Should "MC" appear more than once, the highest storey wins, though each one
                // counts as a cell.
                tower.startIndex = j;
                tower.strength = *strength;
                ++cells;
            } else if (Contains(cell, "BONUS") || Contains(cell, "SPELL") || Contains(cell, "PET")) {
                std::string_view name = TrimView(cell);
                // The name must be a complete type name here, in any letter case, unlike the
                // looser match used for enemies.
                auto type = Utils::ToEnum<EntityType>(name);
                if (!type)
                    throw SheetFailure{fmt::format("level {0}, row {1} (sheet line {2}): the item \"{3}\" is no "
                                                   "entity type",
                                                   level, row, grid_.SheetLine(row), Shown(name))};
                std::string_view strengthText = TrimView(strengthCell);
                auto strength = EditUtils::ParseInt(strengthText);
                RefuseHugeStrength(level, "the player tower", row, strengthText);
                if (!strength)
                    throw SheetFailure{fmt::format("level {0}, row {1} (sheet line {2}): the strength \"{3}\" of item "
                                                   "{4} is not an integer",
                                                   level, row, grid_.SheetLine(row), Shown(strengthText), Shown(name))};
                tower.HasBonus = true;
                tower.bonusData.push_back(MyTowerBonusData{j, EntityData(*type, *strength)});
                ++cells;
            }
            if (size_t(cells) > limits_.floors)
                throw SheetFailure{fmt::format("level {0}: the player tower has more than the {1} floors a tower may "
                                               "hold",
                                               level, limits_.floors)};
        }
        // The player tower never has fewer than two floors, even with no hero or item in the
        // column.
        tower.floorCount = cells < 3 ? 2 : cells;

        // Storeys count rows but the floor count counts cells: a gap under the hero or an item
        // would put it on a floor the tower never gets.
        auto outside = [&](int index) { return index >= tower.floorCount; };
        // For example, a hero on storey 0, a blank row and an item on storey 2 make 2 cells and so
        // 2 floors, and the item is refused because 2 >= 2.
        if (outside(tower.startIndex))
            throw SheetFailure{fmt::format("level {0}: the hero stands on storey {1} but the player tower has only "
                                           "{2} floors (gap in the player column)",
                                           level, tower.startIndex, tower.floorCount)};
        for (const auto& item : tower.bonusData)
            if (outside(item.floorIndex))
                throw SheetFailure{fmt::format("level {0}: the item {1} is on storey {2} but the player tower has "
                                               "only {3} floors (gap in the player column)",
                                               level, ToString(item.bonusData.type), item.floorIndex,
                                               tower.floorCount)};
    }

    EnemyTowerData ReadEnemyTower(int level, size_t t) {
        EnemyTowerData tower;
        const int n = grid_.Rows();
        // Tower 0 uses columns 2 and 3, tower 1 columns 4 and 5; the strengths stand to the right
        // of the occupants.
        const size_t occupantColumn = 2 + 2 * t;
        const int towerNumber = static_cast<int>(t) + 1;
        for (int row = n - 2; row >= 3; --row) {
            std::string_view occupantCell = grid_.Cell(row, occupantColumn);
            if (TrimWhite(occupantCell).empty()) continue;  // no storey: gaps close up
            std::string_view strengthCell = grid_.Cell(row, occupantColumn + 1);
            // The current floor is not in the list yet, hence >=: a tower already at the limit may
            // not take another.
            if (tower.floorDatas.size() >= limits_.floors)
                throw SheetFailure{fmt::format("level {0}, tower {1}: more than the {2} floors a tower may hold",
                                               level, towerNumber, limits_.floors)};
            // Occupants and strengths pair up by position: "BEE/SPIDER" beside "5/8" gives BEE 5
            // and SPIDER 8. Surplus strengths are ignored.
            Split(occupantCell, '/', occupants_);
            Split(strengthCell, '/', strengths_);
            if (occupants_.size() > limits_.occupants)
                throw SheetFailure{fmt::format("level {0}, tower {1}, row {2} (sheet line {3}): {4} occupants on one "
                                               "floor, more than the {5} a floor may hold",
                                               level, towerNumber, row, grid_.SheetLine(row), occupants_.size(),
                                               limits_.occupants)};

            FloorData floor;
            for (size_t k = 0; k < occupants_.size(); ++k) {
                std::string_view text = TrimView(occupants_[k]);
                std::string_view name = text;
                std::string_view extra;
                // The name ends at the first '[' and the extra text starts after the last one, so
                // "BEE[x][y]" gives the name BEE and the extra "y".
                if (size_t open = text.find('['); open != std::string_view::npos) {
                    name = text.substr(0, open);
                    extra = TrimChar(text.substr(text.rfind('[') + 1), ']');
                }
                const bool hasStrength = k < strengths_.size();
                std::string_view strengthText = hasStrength ? TrimView(strengths_[k]) : std::string_view{};

                EntityType type = EditUtils::MatchEntityType(name);
                // Tested before the strength, so an unknown kind refuses the sheet even where its
                // strength is missing. An empty piece, as in "BEE//BEE", matches nothing and ends
                // here as well.
                if (type == EntityType::NONE) {
                    Show(fmt::format(kUnknownKindLine, level, towerNumber, row, Shown(text), Shown(strengthText)));
                    throw SheetFailure{fmt::format("level {0}, tower {1}, row {2} (sheet line {3}): enemy type \"{4}\" "
                                                   "matches no entity type",
                                                   level, towerNumber, row, grid_.SheetLine(row), Shown(text))};
                }
                // An empty strength cell still splits into one empty piece, so its first occupant
                // passes this test and is skipped further down as not an integer.
                if (!hasStrength) {
                    Show(fmt::format(kMissingStrengthLine, level, towerNumber, row, Shown(TrimWhite(occupantCell)),
                                     Shown(TrimWhite(strengthCell)),
                                     fmt::format("occupant {0} ({1}) has no strength and is skipped", k + 1,
                                                 Shown(text))));
                    continue;
                }
                auto strength = EditUtils::ParseInt(strengthText);
                // Has to run before the skip below, or a number beyond 64 bits would cost only its
                // occupant instead of the whole sheet.
                RefuseHugeStrength(level, fmt::format("tower {0}", towerNumber), row, strengthText);
                if (!strength) {
                    Show(fmt::format(kBadStrengthLine, level, towerNumber, row, Shown(text), Shown(strengthText),
                                     fmt::format("strength \"{0}\" is not an integer; {1} is skipped",
                                                 Shown(strengthText), Shown(text))));
                    continue;
                }
                // The extra text is copied into a string, since the view would dangle once the
                // parser is gone.
                floor.enemyDatas.emplace_back(type, *strength, std::string(extra));
            }
            // Added even when all its occupants were skipped, so a bad strength never changes the
            // tower's height.
            tower.floorDatas.push_back(std::move(floor));
        }
        // Collected bottom row first; the record lists the top floor first.
        std::reverse(tower.floorDatas.begin(), tower.floorDatas.end());
        return tower;
    }

    // Does nothing without a log; logging is optional and does not affect the parse.
    void Show(const std::string& line) {
        if (log_) log_->ShowLog(line);
    }

    // Takes raw or trimmed text. It reads the sheet line from grid_, so row must belong to the
    // block being read.
    void RefuseHugeStrength(int level, const std::string& where, int row, std::string_view text) const {
        if (BeyondSixtyFourBits(text))
            throw SheetFailure{fmt::format("level {0}, {1}, row {2} (sheet line {3}): the strength \"{4}\" is beyond "
                                           "64-bit arithmetic",
                                           level, where, row, grid_.SheetLine(row), Shown(TrimWhite(text)))};
    }

    // Borrowed, and may be null.
    LevelParseLog* log_;
    EditUtils::Limits limits_;
    // Owns the characters that the views below point into; changing it would invalidate them all.
    std::string text_;
    std::vector<std::string_view> lines_;
    std::vector<std::string_view> parts_;
    // Kept apart from strengths_ because both lists are in use at once. As members, the lists keep
    // their capacity from one Split to the next.
    std::vector<std::string_view> occupants_;
    std::vector<std::string_view> strengths_;
    BlockGrid grid_;
};

}  // namespace

std::optional<std::vector<LevelData>> EditUtils::CreateLevelDatas(std::string_view csvContent, LevelParseLog* log,
                                                                  std::string* error, const Limits& limits) {
    // Refused before the parser makes its copy of the text.
    if (csvContent.size() > kMaxSheetBytes) {
        if (error)
            *error = fmt::format("the sheet holds {0} bytes; a sheet may hold at most {1} bytes ({2} MB)",
                                 csvContent.size(), kMaxSheetBytes, kMaxSheetBytes >> 20);
        return std::nullopt;
    }
    try {
        SheetParser parser(log, limits);
        return parser.Parse(csvContent);
    } catch (const SheetFailure& failure) {
        // error is written only on failure. Levels parsed before the failing one are lost, but
        // lines already sent to the log stay there.
        if (error) *error = failure.description;
        return std::nullopt;
    }
}

std::string EditUtils::Trim(std::string_view text) { return std::string(TrimView(text)); }

bool EditUtils::IsAllowCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
           c == '[' || c == ']';
}

std::optional<int> EditUtils::ParseInt(std::string_view text) {
    text = TrimWhite(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign or a blank cell is no number.
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping just above the 32-bit range keeps the next step far inside 64 bits, however
        // many digits follow. The extra 1 lets 2147483648 through, as "-2147483648" is valid;
        // without the minus it fails the range check below.
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

EntityType EditUtils::MatchEntityType(std::string_view name) {
    EntityType match = EntityType::NONE;
    for (size_t i = 0; i < kEntityTypeNames.size(); ++i) {
        std::string_view typeName = kEntityTypeNames[i];
        // The name may be up to two characters longer than the type: "ARCHER_1" (8) still matches
        // ARCHER (6), while "BONE_ARCHER" (11) is too long for ARCHER and too short for
        // BONE_ARCHER_1, so it gives NONE. There is no early exit, as a later match replaces an
        // earlier one.
        if (typeName.size() <= name.size() && typeName.size() + 2 >= name.size() && Contains(name, typeName))
            match = static_cast<EntityType>(i);
    }
    return match;
}

/*
 * Feeds small comma-separated sheets to EditUtils::CreateLevelDatas and compares the towers, log
 * lines and error text that come out. A level block is a Level line, a width line whose End cell
 * gives the width W, a title line, the storeys from the top down, and an End line. The first two
 * columns are the player tower, and each further pair is an enemy tower with occupants and
 * strengths. A bad occupant strength usually costs just that occupant and a log line, while other
 * faults refuse the whole sheet with an error. Parse gathers all three results, and ParseOne is
 * for sheets that must give one level.
 */
#include "level/EditUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "level/SheetText.h"

namespace {

using sheet::Block;
using sheet::Row;

// Everything one parse gives back. levels has no value when the sheet was refused, which differs
// from a sheet whose levels merely lack some occupants; those show up in log.
struct Parsed {
    std::optional<std::vector<LevelData>> levels;
    std::vector<std::string> log;
    std::string error;
};

Parsed Parse(const std::string& text) {
    Parsed p;
    CollectedParseLog log;
    p.levels = EditUtils::CreateLevelDatas(text, &log, &p.error);
    p.log = log.lines;
    return p;
}

// The one level of a sheet that must parse.
LevelData ParseOne(const std::string& text) {
    // Records failures without stopping, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. The empty level returned afterwards lets the calling test go
    // on without touching a missing result.
    Parsed p = Parse(text);
    EXPECT_TRUE(p.levels.has_value()) << p.error;
    if (!p.levels || p.levels->size() != 1) {
        ADD_FAILURE() << "expected one level";
        return {};
    }
    return p.levels->front();
}

// --- cell trimming, integers, kind names ------------------------------------------

TEST(EditUtilsTrim, JunkAtTheEndsGoesInsideStays) {
    // Trimming works on the ends alone, so the plus sign inside the bracket stays although it is
    // no allowed character. For x'" the apostrophe is tried first and is not at an end yet; then
    // the quote is removed, and the apostrophe is not tried again.
    struct Case {
        std::string in, out;
    } cases[] = {
        {" SWORD_1 ", "SWORD_1"},
        {"\"SWORD_1\"\r", "SWORD_1"},
        {"\r\n'GOBLIN_1[SWORD_2+40]'\r", "GOBLIN_1[SWORD_2+40]"},
        {"a.b", "a.b"},
        {"-12", "12"},
        {"..!", ""},
        {"\r\n", ""},
        {"", ""},
        // Each character of the text is tried once, in order: a quote met before the
        // apostrophe has been trimmed stays.
        {"x'\"", "x'"},
        {"'\"x\"'", "x"},
        {"[A]/", "[A]/"},
    };
    for (const auto& c : cases) EXPECT_EQ(EditUtils::Trim(c.in), c.out) << "input [" << c.in << "]";

    // Slash and brackets count as allowed because occupant cells use them to separate names and to
    // mark extra data; trimming them would change the meaning of a cell.
    for (char ch : std::string("AZaz09_/[]")) EXPECT_TRUE(EditUtils::IsAllowCharacter(ch)) << ch;
    // The character is printed as a number, since several of these are control characters that
    // would be unreadable in a failure message.
    for (char ch : std::string(" +-.\"'\r\n\t,@`{")) EXPECT_FALSE(EditUtils::IsAllowCharacter(ch)) << int(ch);
}

TEST(EditUtilsParseInt, DecimalWithSignAndWhiteSpace) {
    // White space around the number is accepted, but not inside it. The smallest int is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit an int. One past the largest int
    // gives no value instead of wrapping round.
    struct Case {
        const char* in;
        std::optional<int> out;
    } cases[] = {
        {"12", 12},          {" 12\r", 12},     {"-3", -3},          {"+4", 4},
        {"0", 0},            {"2147483647", 2147483647},              {"-2147483648", -2147483647 - 1},
        {"2147483648", {}},  {"99999999999999999999", {}},            {"", {}},
        {"-", {}},           {"abc", {}},       {"1.5", {}},         {"12a", {}},
        {"1 2", {}},         {"--1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(EditUtils::ParseInt(c.in), c.out) << "input [" << c.in << "]";
}

TEST(EditUtilsMatch, ContainedNameAtMostTwoLongerLastWins) {
    // A kind matches when its name occurs in the text and the text is at most two characters
    // longer. That tolerates small slips such as BEES, yet keeps PET_DRAGON_1, six characters
    // longer than DRAGON, from being read as the plain kind.
    struct Case {
        const char* name;
        EntityType type;
    } cases[] = {
        {"SWORD_1", EntityType::SWORD_1},
        {"ARCHER", EntityType::ARCHER},
        {"BONE_ARCHER_1", EntityType::BONE_ARCHER_1},  // not ARCHER: six letters shorter
        {"PET_DRAGON_1", EntityType::PET_DRAGON_1},    // not DRAGON
        {"DUAL_DRAGON_1", EntityType::DUAL_DRAGON_1},
        {"DRAGON", EntityType::DRAGON},
        {"LICH_KING_BONE_3", EntityType::LICH_KING_BONE_3},
        {"LICH_KING", EntityType::LICH_KING},
        {"BEES", EntityType::BEE},
        {"SWORD_12", EntityType::SWORD_1},  // one character longer still matches
        {"xSWORD_1x", EntityType::SWORD_1},
        {"xxSWORD_1x", EntityType::NONE},   // three longer: no match
        {"sword_1", EntityType::NONE},      // letter case matters
        {"NONE", EntityType::NONE},
        {"", EntityType::NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditUtils::MatchEntityType(c.name), c.type) << c.name << " read as "
                                                               << ToString(EditUtils::MatchEntityType(c.name));
}

// --- player column ------------------------------------------------------------------

struct PlayerCase {
    const char* what;
    std::vector<Row> rowsTopFirst;  // player cell and strength only
    // startIndex is the hero's storey counted from 0 at the bottom, although the rows are written
    // top first.
    int floorCount, startIndex, strength;
    std::vector<MyTowerBonusData> items;  // bottom up
};

class PlayerColumn : public ::testing::TestWithParam<PlayerCase> {};

TEST_P(PlayerColumn, BuildsThePlayerTower) {
    const PlayerCase& c = GetParam();
    std::vector<Row> rows = c.rowsTopFirst;
    // Cuts or pads the player part to two cells and adds one valid enemy pair, so each row fills
    // the width of 4 and a failure can only come from the player column.
    for (auto& r : rows) {
        r.resize(2);
        r.insert(r.end(), {"SWORD_1", "5"});
    }
    LevelData level = ParseOne(Block(1, 4, rows));
    const MyTowerData& my = level.myTowerData;
    EXPECT_EQ(my.floorCount, c.floorCount);
    EXPECT_EQ(my.startIndex, c.startIndex);
    EXPECT_EQ(my.strength, c.strength);
    // The flag has to agree with the list: set exactly when there is at least one item.
    EXPECT_EQ(my.HasBonus, !c.items.empty());
    EXPECT_EQ(my.bonusData, c.items);
}

// Storeys are numbered from the bottom row. With MC above BONUS_SWORD_3 the item gets index 0 and
// the hero 1. A tower has at least two floors, even with the hero alone, and a column without a
// hero gives start 0 and strength 100. Items are listed bottom up, the reverse of the rows. The
// generated test names use the case index because gtest does not accept the spaces in the
// descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerColumn,
    ::testing::Values(
        PlayerCase{"hero alone gets two floors", {{"MC", "50"}}, 2, 0, 50, {}},
        PlayerCase{"hero and item above: still two floors",
                   {{"BONUS_ARMOR_1", "20"}, {"MC", "50"}},
                   2, 0, 50, {{1, EntityData(EntityType::BONUS_ARMOR_1, 20)}}},
        PlayerCase{"three cells give three floors",
                   {{"PET_DRAGON_1", "7"}, {"BONUS_ARMOR_1", "20"}, {"MC", "50"}},
                   3, 0, 50,
                   {{1, EntityData(EntityType::BONUS_ARMOR_1, 20)}, {2, EntityData(EntityType::PET_DRAGON_1, 7)}}},
        PlayerCase{"item under the hero",
                   {{"MC", "9"}, {"BONUS_SWORD_3", "30"}},
                   2, 1, 9, {{0, EntityData(EntityType::BONUS_SWORD_3, 30)}}},
        PlayerCase{"item name in any letter case, junk trimmed",
                   {{"MC", "10"}, {"\"BONUS_armor_2\"", "'15'"}},
                   2, 1, 10, {{0, EntityData(EntityType::BONUS_ARMOR_2, 15)}}},
        PlayerCase{"spell item", {{"SPELL_STAR_STRIKE", "40"}, {"MC", "10"}}, 2, 0, 10,
                   {{1, EntityData(EntityType::SPELL_STAR_STRIKE, 40)}}},
        PlayerCase{"four cells", {{"PET_DRAGON_2", "1"}, {"BONUS_ARMOR_3", "2"}, {"BONUS_SWORD_4", "3"}, {"MC", "4"}},
                   4, 0, 4,
                   {{1, EntityData(EntityType::BONUS_SWORD_4, 3)},
                    {2, EntityData(EntityType::BONUS_ARMOR_3, 2)},
                    {3, EntityData(EntityType::PET_DRAGON_2, 1)}}},
        PlayerCase{"an empty row below the hero still counts as a storey", {{"MC", "12"}, {"", ""}}, 2, 1, 12, {}},
        PlayerCase{"any other text counts as a storey too", {{"MC", "12"}, {"note", "x"}}, 2, 1, 12, {}},
        PlayerCase{"lower-case item words are no items", {{"MC", "12"}, {"bonus_armor_1", "x"}}, 2, 1, 12, {}},
        PlayerCase{"negative hero strength", {{"MC", "-5"}}, 2, 0, -5, {}},
        PlayerCase{"no hero cell: default strength", {{"", ""}, {"", ""}}, 2, 0, 100, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PlayerColumnFailure, BadHeroOrItemFailsTheWholeSheet) {
    // Unlike a bad enemy strength, a fault in the player column refuses the sheet. In the last
    // case the hero's row has index 2, while the tower has just the minimum of two floors, 0 and
    // 1.
    struct Case {
        const char* what;
        std::vector<Row> rowsTopFirst;
        const char* errorPart;
    } cases[] = {
        {"hero strength not a number", {{"MC", "strong"}}, "hero's strength \"strong\""},
        {"hero strength missing", {{"MC", ""}}, "hero's strength"},
        {"item strength not a number", {{"BONUS_ARMOR_1", "x"}, {"MC", "5"}}, "strength \"x\" of item BONUS_ARMOR_1"},
        {"item that is no kind", {{"BONUS_ARMOR_9", "5"}, {"MC", "5"}}, "item \"BONUS_ARMOR_9\""},
        {"item that is no kind (PET inside a word)", {{"PETER", "5"}, {"MC", "5"}}, "item \"PETER\""},
        // Floor indices count rows, the floor count counts cells: this item would sit on
        // storey 2 of a two-floor tower.
        {"item above a gap", {{"BONUS_ARMOR_1", "5"}, {"", ""}, {"MC", "5"}}, "storey 2"},
        {"hero above two gaps", {{"MC", "5"}, {"", ""}, {"", ""}}, "hero stands on storey 2"},
    };
    for (const auto& c : cases) {
        std::vector<Row> rows = c.rowsTopFirst;
        for (auto& r : rows) {
            r.resize(2);
            r.insert(r.end(), {"SWORD_1", "5"});
        }
        // A valid first level precedes the faulty one. This proves that the message gives the
        // right level number and that one bad level discards the good one too.
        std::string good = Block(1, 4, {{"MC", "5", "SWORD_1", "1"}});
        Parsed p = Parse(good + Block(2, 4, rows));
        EXPECT_FALSE(p.levels.has_value()) << c.what;
        EXPECT_NE(p.error.find("level 2"), std::string::npos) << c.what << ": " << p.error;
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << c.what << ": " << p.error;
        EXPECT_TRUE(p.log.empty()) << c.what;  // the caller reports these, the log stays quiet
    }
}

TEST(PlayerColumnFailure, BlockShorterThanFiveLinesGivesTheDefaults) {
    // Level, width, titles and End only: no storey at all.
    LevelData level = ParseOne(Block(1, 4, {}));
    // The defaults are two floors, the hero at the bottom with strength 100, and no items. The
    // width line alone still creates the enemy tower, only without floors.
    EXPECT_EQ(level.myTowerData, (MyTowerData{2, 0, 100, false, {}}));
    ASSERT_EQ(level.enemyTowerDatas.size(), 1u);
    EXPECT_TRUE(level.enemyTowerDatas[0].floorDatas.empty());
}

// --- enemy columns ------------------------------------------------------------------

using Floors = std::vector<std::vector<EntityData>>;  // top floor first

// Reduces a tower to its occupants per floor, so expected values can be written as nested lists.
Floors FloorsOf(const EnemyTowerData& tower) {
    Floors out;
    for (const auto& f : tower.floorDatas) out.push_back(f.enemyDatas);
    return out;
}

struct EnemyCase {
    const char* what;
    std::vector<Row> rowsTopFirst;  // occupant and strength cells of tower 0
    Floors floors;
};

class EnemyColumn : public ::testing::TestWithParam<EnemyCase> {};

TEST_P(EnemyColumn, BuildsTheTowerTopFloorFirst) {
    const EnemyCase& c = GetParam();
    std::vector<Row> rows;
    // Puts two blank player cells before the enemy pair. The blanks are just gaps in the player
    // column and have no effect on the enemy tower.
    for (const auto& r : c.rowsTopFirst) {
        Row full{"", ""};
        full.insert(full.end(), r.begin(), r.end());
        rows.push_back(full);
    }
    // The hero goes in the bottom row, storey 0, which exists however many rows the case has.
    rows.back()[0] = "MC";
    rows.back()[1] = "100";
    Parsed p = Parse(Block(1, 4, rows));
    ASSERT_TRUE(p.levels) << p.error;
    ASSERT_EQ(p.levels->at(0).enemyTowerDatas.size(), 1u);
    EXPECT_EQ(FloorsOf(p.levels->at(0).enemyTowerDatas[0]), c.floors);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(p.log.empty()) << p.log.front();
}

using ET = EntityType;
// Names and strengths are split at slashes and paired by position: " 1 0 / 2 " loses its spaces
// and gives 10 and 2. A row without an occupant adds no floor, whatever its strength cell says.
// For GOBLIN_1[x][BEE+3]] the name ends at the first bracket and the extra data starts after the
// last opening one, giving BEE+3. An occupant's minus sign is trimmed as junk, so -7 becomes 7,
// whereas the hero's -5 stays negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyColumn,
    ::testing::Values(
        EnemyCase{"rows listed top first", {{"SWORD_3", "30"}, {"SWORD_2", "20"}, {"SWORD_1", "10"}},
                  {{{ET::SWORD_3, 30}}, {{ET::SWORD_2, 20}}, {{ET::SWORD_1, 10}}}},
        EnemyCase{"gaps close up", {{"SWORD_2", "20"}, {"", "99"}, {"SWORD_1", "10"}},
                  {{{ET::SWORD_2, 20}}, {{ET::SWORD_1, 10}}}},
        EnemyCase{"white space only is a gap", {{"\t", "5"}, {"SWORD_1", "10"}}, {{{ET::SWORD_1, 10}}}},
        EnemyCase{"slash splits occupants in fight order", {{"SWORD_1/GOBLIN_1", "10/20"}},
                  {{{ET::SWORD_1, 10}, {ET::GOBLIN_1, 20}}}},
        EnemyCase{"extra strengths are ignored", {{"ARCHER", "10/20/30"}}, {{{ET::ARCHER, 10}}}},
        EnemyCase{"three on a floor", {{"BEE/SPIDER/BUTTERFLY", "1/2/3"}},
                  {{{ET::BEE, 1}, {ET::SPIDER, 2}, {ET::BUTTERFLY, 3}}}},
        EnemyCase{"spaces anywhere are ignored", {{"  SWORD_1 / SWORD_2 ", " 1 0 / 2 "}},
                  {{{ET::SWORD_1, 10}, {ET::SWORD_2, 2}}}},
        EnemyCase{"junk around names and strengths", {{"\"DUAL_SWORD_1\"", "\"45\""}}, {{{ET::DUAL_SWORD_1, 45}}}},
        EnemyCase{"bracket gives the extra data", {{"GOBLIN_1[SWORD_2+40]", "20"}},
                  {{{ET::GOBLIN_1, 20, "SWORD_2+40"}}}},
        EnemyCase{"extra data after the last bracket, name before the first",
                  {{"GOBLIN_1[x][BEE+3]]", "20"}}, {{{ET::GOBLIN_1, 20, "BEE+3"}}}},
        EnemyCase{"extra data on the second occupant", {{"SWORD_1/GOBLIN_1[BOMBER_1+5]", "3/4"}},
                  {{{ET::SWORD_1, 3}, {ET::GOBLIN_1, 4, "BOMBER_1+5"}}}},
        EnemyCase{"length rule", {{"BONE_ARCHER_1/PET_DRAGON_1", "1/2"}},
                  {{{ET::BONE_ARCHER_1, 1}, {ET::PET_DRAGON_1, 2}}}},
        EnemyCase{"strength keeps its digits when a sign is trimmed", {{"SWORD_1", "-7"}}, {{{ET::SWORD_1, 7}}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(EnemyColumnErrors, BadStrengthsAreSkippedWithTheirLogLines) {
    struct Case {
        const char* what;
        Row enemy;  // occupant cell, strength cell
        std::vector<EntityData> floor;
        // Compared to the letter, including the uneven spacing: the message for missing strengths
        // has its double space in a different place from the one for unreadable strengths.
        std::string logStart;  // text before the description
    } cases[] = {
        {"strength not a number", {"SWORD_1/SWORD_2", "10/abc"}, {{ET::SWORD_1, 10}},
         "Something gone wrong, level 2, tower 1, row 3,  enemy type SWORD_2, power abc\n"},
        {"empty strength cell", {"BEE", ""}, {},
         "Something gone wrong, level 2, tower 1, row 3,  enemy type BEE, power \n"},
        {"fewer strengths than occupants", {"SWORD_1/SWORD_2", "10"}, {{ET::SWORD_1, 10}},
         "Something gone wrong, level 2,  tower 1, row 3, enemy cell SWORD_1/SWORD_2, power cell 10\n"},
    };
    for (const auto& c : cases) {
        Row row{"MC", "100"};
        row.insert(row.end(), c.enemy.begin(), c.enemy.end());
        // The first level is valid, so the single log line must belong to level 2. Rows count from
        // 0 at the Level line, which makes the first storey row 3.
        Parsed p = Parse(Block(1, 4, {{"MC", "1", "BEE", "1"}}) + Block(2, 4, {row}));
        ASSERT_TRUE(p.levels) << c.what << ": " << p.error;
        ASSERT_EQ(p.levels->size(), 2u);
        const auto& floors = p.levels->at(1).enemyTowerDatas.at(0).floorDatas;
        // An occupant that is skipped does not remove its floor. This differs from a blank
        // occupant cell, which adds no floor at all.
        ASSERT_EQ(floors.size(), 1u) << c.what << ": the floor stays, even empty";
        EXPECT_EQ(floors[0].enemyDatas, c.floor) << c.what;
        ASSERT_EQ(p.log.size(), 1u) << c.what;
        // Only the beginning is compared; the description that follows is merely required to
        // exist.
        EXPECT_EQ(p.log[0].substr(0, c.logStart.size()), c.logStart) << c.what;
        EXPECT_GT(p.log[0].size(), c.logStart.size()) << c.what << ": a description follows";
    }
}

TEST(EnemyColumnErrors, UnknownKindFailsTheSheetAndNamesWhere) {
    // An unknown kind is reported twice: as a log line and as the error that refuses the sheet.
    // The kind is checked before the strength, so Sword_2 without a strength gives the
    // unknown-kind line with an empty power, not the message about too few strengths. A trailing
    // slash leaves an empty second name, which is an unknown kind as well.
    struct Case {
        const char* what;
        Row enemy;
        std::string logLine;
    } cases[] = {
        {"lower-case name", {"sword_1", "10"},
         "Something gone wrong, level 2, tower 2, row 3, enemy type sword_1, power 10, "},
        {"only NONE matches", {"NONE", "10"},
         "Something gone wrong, level 2, tower 2, row 3, enemy type NONE, power 10, "},
        {"the generic kind inside a longer name", {"ARCHER_KING", "3"},
         "Something gone wrong, level 2, tower 2, row 3, enemy type ARCHER_KING, power 3, "},
        {"trailing slash leaves an empty name", {"SWORD_1/", "10/"},
         "Something gone wrong, level 2, tower 2, row 3, enemy type , power , "},
        {"no strength either", {"SWORD_1/Sword_2", "10"},
         "Something gone wrong, level 2, tower 2, row 3, enemy type Sword_2, power , "},
    };
    for (const auto& c : cases) {
        // The faulty pair stands in the second enemy tower of the first storey, surrounded by
        // valid cells, so each number in the message has one possible source.
        Row top{"", "", "SWORD_1", "1", c.enemy[0], c.enemy[1]};
        Row bottom{"MC", "100", "SWORD_1", "1", "BEE", "1"};
        Parsed p = Parse(Block(1, 4, {{"MC", "1", "BEE", "1"}}) + Block(2, 6, {top, bottom}));
        EXPECT_FALSE(p.levels.has_value()) << c.what;
        ASSERT_EQ(p.log.size(), 1u) << c.what;
        EXPECT_EQ(p.log[0], c.logLine) << c.what;
        for (const char* part : {"level 2", "tower 2", "row 3"})
            EXPECT_NE(p.error.find(part), std::string::npos) << c.what << ": " << p.error;
    }
}

TEST(EnemyColumnErrors, WithoutASinkNothingIsShownAndTheResultIsTheSame) {
    // The x makes the second strength unreadable, so there is something to log. Passing no sink
    // may silence that line but must not change which occupants are kept.
    std::string text = Block(1, 4, {{"MC", "5", "SWORD_1/SWORD_2", "1/x"}});
    auto quiet = EditUtils::CreateLevelDatas(text);
    Parsed logged = Parse(text);
    ASSERT_TRUE(quiet && logged.levels);
    EXPECT_EQ(*quiet, *logged.levels);
    EXPECT_EQ(logged.log.size(), 1u);
}

// --- width line, towers and blocks --------------------------------------------------

TEST(SheetLayout, WidthLineDecidesTheTowers) {
    // The first two columns belong to the player and the rest form pairs, so the count is (W - 2)
    // / 2 rounded down. W = 9 leaves seven columns and gives three towers; the odd column is
    // ignored.
    struct Case {
        size_t width;
        size_t towers;
    } cases[] = {{2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {9, 3}};
    for (const auto& c : cases) {
        // Ten cells, more than the largest width tried, so the cases also show that cells beyond W
        // are left out.
        Row row{"MC", "5", "SWORD_1", "1", "SWORD_2", "2", "SWORD_3", "3", "BEE", "4"};
        LevelData level = ParseOne(Block(1, c.width, {row}));
        ASSERT_EQ(level.enemyTowerDatas.size(), c.towers) << "W=" << c.width;
        const EntityType kinds[] = {ET::SWORD_1, ET::SWORD_2, ET::SWORD_3};
        for (size_t t = 0; t < c.towers; ++t)
            EXPECT_EQ(FloorsOf(level.enemyTowerDatas[t]), (Floors{{{kinds[t], static_cast<int>(t) + 1}}}));
        EXPECT_EQ(level.myTowerData.strength, 5);
    }
}

TEST(SheetLayout, WidthFromTheFirstEndCellOfLineOne) {
    // The fifth cell reads End (junk around it is trimmed): W = 4, later columns unused.
    std::string text =
        "Level1,,,,,,\n"
        "a,b,c,d,\"End\",SWORD_1,End\n"
        ",,,,,,\n"
        "MC,7,SWORD_1,3,SWORD_2,4,\n"
        "End,,,,,,\n";
    LevelData level = ParseOne(text);
    ASSERT_EQ(level.enemyTowerDatas.size(), 1u);
    EXPECT_EQ(FloorsOf(level.enemyTowerDatas[0]), (Floors{{{ET::SWORD_1, 3}}}));
}

TEST(SheetLayout, BrokenBlocksFailTheSheet) {
    const std::string good = Block(1, 4, {{"MC", "5", "SWORD_1", "1"}});
    // Apart from the last two, the cases start with a valid level 1, which must not survive the
    // broken block after it. Row 1 in the expected messages is the width line, counted from the
    // Level line as row 0.
    struct Case {
        const char* what;
        std::string text;
        const char* errorPart;
    } cases[] = {
        {"width line without End", good + "Level2,,,,\na,b,c,d,e\n,,,,\nMC,5,BEE,1,\nEnd,,,,\n", "level 2, row 1"},
        {"End first on the width line", good + "Level2,,,,\nEnd,b,c,d,e\n,,,,\nMC,5,BEE,1,\nEnd,,,,\n",
         "level 2, row 1"},
        {"block never ends", good + "Level2,,,,\na,b,c,d,End\n,,,,\nMC,5,BEE,1,\n", "level 2"},
        {"block of the start line alone", good + "Level2", "level 2"},
        {"End right after the Level line", good + "Level2,,,,\nEnd,,,,\n", "level 2"},
        {"no block at all", "just,some\nnotes\n", "no level block"},
        {"empty text", "", "no level block"},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_FALSE(p.levels.has_value()) << c.what;
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << c.what << ": " << p.error;
    }
}

TEST(SheetLayout, MalformedCellsNeverCrashAndSayWhere) {
    // Strings with a NUL are built with an explicit length, because construction from a plain
    // literal would stop at that byte. An unfinished bracket after a valid name is accepted, while
    // a cell with no name before its bracket is an unknown kind.
    struct Case {
        const char* what;
        std::string occupant, strength;
        bool parses;
    } cases[] = {
        {"bracket with nothing after it", "GOBLIN_1[", "5", true},
        {"brackets only", "[]", "5", false},
        {"name inside the brackets only", "[SWORD_1]", "5", false},
        {"NUL byte", std::string("\0", 1), "5", false},
        {"NUL inside a name", std::string("SWO\0RD_1", 9), "5", false},
        {"slashes only", "///", "1/2/3/4", false},
        {"huge strength", "SWORD_1", "99999999999", true},  // skipped with a log line
    };
    for (const auto& c : cases) {
        Parsed p = Parse(Block(1, 4, {{"MC", "1", c.occupant, c.strength}}));
        EXPECT_EQ(p.levels.has_value(), c.parses) << c.what << ": " << p.error;
        if (!c.parses) {
            EXPECT_NE(p.error.find("level 1, tower 1, row 3"), std::string::npos) << c.what << ": " << p.error;
        }
    }

    // A width line thousands of columns wide and a Level line of nothing but commas: no crash,
    // and far more towers than a level may hold.
    std::string wide = "Level1" + std::string(20000, ',') + "\n" + std::string(5000, ',') + "End\n" +
                       std::string(5001, ',') + "\nMC,3" + std::string(4999, ',') + "\nEnd" + std::string(5000, ',');
    // The End cell has index 5000, so W = 5000 and the sheet asks for (5000 - 2) / 2 = 2499 enemy
    // towers. The storey line has 5001 cells and is long enough to count.
    Parsed p = Parse(wide);
    EXPECT_FALSE(p.levels);
    EXPECT_NE(p.error.find("2499 enemy towers, more than the 64 a level may hold"), std::string::npos) << p.error;
}

// --- what one level may hold ---------------------------------------------------------

// A level at each limit parses; one past it is refused with one message saying which.
TEST(SheetLimits, EachLimitAcceptsItsValueAndRefusesOneMoreWithItsOwnMessage) {
    // Default limits, the same ones CreateLevelDatas applies here. The cases build their sheets
    // from these values, but the expected messages spell out 64, 1000 and 16, so changing a limit
    // means changing the messages too.
    const EditUtils::Limits limits;
    // n enemy pairs after the two player columns need a width of 2 + 2 * n.
    auto towers = [](size_t n) {
        Row row{"MC", "5"};
        for (size_t t = 0; t < n; ++t) row.insert(row.end(), {"SWORD_1", "1"});
        return Block(1, 2 + 2 * n, {row});
    };
    // Each row has an occupant because blank ones would close up and not count towards the limit.
    // The hero stands in the bottom row alone.
    auto floors = [](size_t n) {
        std::vector<Row> rows(n, Row{"", "", "SWORD_1", "1"});
        rows.back()[0] = "MC";
        rows.back()[1] = "5";
        return Block(1, 4, rows);
    };
    // Names and strengths grow together, so the case beyond the limit fails on the number of
    // occupants and not on a missing strength.
    auto occupants = [](size_t n) {
        std::string names, strengths;
        for (size_t k = 0; k < n; ++k) {
            names += (k ? "/" : "") + std::string("SWORD_1");
            strengths += (k ? "/" : "") + std::string("1");
        }
        return Block(1, 4, {{"MC", "5", names, strengths}});
    };
    // Enemy cells are blank except in the bottom row, so the enemy tower has one floor and the
    // limit reached is that of the player tower.
    auto playerFloors = [](size_t n) {
        std::vector<Row> rows(n, Row{"BONUS_ARMOR_1", "1", "", ""});
        rows.back() = Row{"MC", "5", "SWORD_1", "1"};
        return Block(1, 4, rows);
    };
    struct Case {
        const char* what;
        std::string atLimit, beyond;
        const char* message;
    } cases[] = {
        {"enemy towers", towers(limits.towers), towers(limits.towers + 1), "65 enemy towers, more than the 64"},
        {"floors of a tower", floors(limits.floors), floors(limits.floors + 1),
         "level 1, tower 1: more than the 1000 floors a tower may hold"},
        {"floors of the player tower", playerFloors(limits.floors), playerFloors(limits.floors + 1),
         "the player tower has more than the 1000 floors"},
        {"occupants of a floor", occupants(limits.occupants), occupants(limits.occupants + 1),
         "17 occupants on one floor, more than the 16 a floor may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed ok = Parse(c.atLimit);
        EXPECT_TRUE(ok.levels) << ok.error;
        Parsed refused = Parse(c.beyond);
        EXPECT_FALSE(refused.levels);
        EXPECT_NE(refused.error.find(c.message), std::string::npos) << refused.error;
    }
}

// The sheet of 100,001 floors that once ran simulate for minutes: one message, at once.
TEST(SheetLimits, AHundredThousandFloorSheetIsRefused) {
    std::vector<Row> rows(100001, Row{"", "", "SWORD_1", "1"});
    rows.back() = Row{"MC", "5", "SWORD_1", "1"};
    Parsed p = Parse(Block(1, 4, rows));
    EXPECT_FALSE(p.levels);
    EXPECT_NE(p.error.find("more than the 1000 floors"), std::string::npos) << p.error;
}

// A strength past 64-bit arithmetic refuses the sheet wherever it stands; one that fits 64
// bits but not 32 still only skips its occupant (as any strength that is no integer).
TEST(SheetLimits, AStrengthBeyondSixtyFourBitsRefusesTheSheet) {
    // Twenty digits, while the largest signed 64-bit number has nineteen.
    const std::string huge = "99999999999999999999";
    // The boundary is tested from both sides: 9223372036854775807 is too large for an int and
    // costs its occupant alone, but one more refuses the sheet. The item case uses a negative
    // number, so the check covers both directions.
    struct Case {
        const char* what;
        std::string text;
        bool parses;
        const char* message;
    } cases[] = {
        {"an occupant", Block(1, 4, {{"MC", "5", "SWORD_1", huge}}), false, "tower 1, row 3"},
        {"the hero", Block(1, 4, {{"MC", huge, "SWORD_1", "1"}}), false, "the hero, row 3"},
        {"an item", Block(1, 4, {{"BONUS_ARMOR_1", "-" + huge, "", ""}, {"MC", "5", "SWORD_1", "1"}}), false,
         "the player tower, row 3"},
        {"the 64-bit maximum", Block(1, 4, {{"MC", "5", "SWORD_1/SWORD_1", "9223372036854775807/1"}}), true, ""},
        {"one past it", Block(1, 4, {{"MC", "5", "SWORD_1", "9223372036854775808"}}), false, "beyond 64-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed p = Parse(c.text);
        EXPECT_EQ(p.levels.has_value(), c.parses) << p.error;
        if (!c.parses) {
            // Both the reason and the place must appear in the message.
            EXPECT_NE(p.error.find("is beyond 64-bit arithmetic"), std::string::npos) << p.error;
            EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
        }
    }
}

TEST(SheetLayout, TwoBlocksWithNotesBetweenAndWindowsLineEnds) {
    // Text outside a block is ignored until the next Level line, even when it begins with the word
    // End or has an End cell. The blocks use carriage returns and the opening notes do not, so
    // both line ends occur in one sheet.
    std::string text = "Notes for designers,,,\n,,,\n" +
                       Block(1, 4, {{"MC", "10", "SWORD_1", "5"}}, "\r\n") +
                       "End of chapter one,,,,\r\n,,,,\r\nsome,other,table,End,x\r\n" +
                       Block(2, 4, {{"", "", "SWORD_2", "8"}, {"MC", "20", "SWORD_1/SWORD_1", "1/2"}}, "\r\n") +
                       "trailing,notes\r\n";
    Parsed p = Parse(text);
    ASSERT_TRUE(p.levels) << p.error;
    ASSERT_EQ(p.levels->size(), 2u);
    EXPECT_EQ(p.levels->at(0).myTowerData.strength, 10);
    EXPECT_EQ(FloorsOf(p.levels->at(0).enemyTowerDatas.at(0)), (Floors{{{ET::SWORD_1, 5}}}));
    EXPECT_EQ(p.levels->at(1).myTowerData.strength, 20);
    EXPECT_EQ(FloorsOf(p.levels->at(1).enemyTowerDatas.at(0)),
              (Floors{{{ET::SWORD_2, 8}}, {{ET::SWORD_1, 1}, {ET::SWORD_1, 2}}}));
    EXPECT_TRUE(p.log.empty());
}

TEST(SheetLayout, ErrorLinesCountRowsWithinTheirBlock) {
    // The unreadable strengths stand in the only storey of level 1, row 3, and in the middle
    // storey of level 2, row 4. A count that ran on through the sheet would give a larger number
    // for the second.
    std::string text = Block(1, 4, {{"MC", "1", "BEE", "x"}}) +
                       Block(2, 4, {{"", "", "BEE", "1"}, {"", "", "BEE", "y"}, {"MC", "1", "BEE", "1"}});
    Parsed p = Parse(text);
    ASSERT_TRUE(p.levels) << p.error;
    ASSERT_EQ(p.log.size(), 2u);
    // rfind with start position 0 can only match at the beginning, so this tests for a prefix
    // without searching the whole line.
    EXPECT_EQ(p.log[0].rfind("Something gone wrong, level 1, tower 1, row 3,", 0), 0u) << p.log[0];
    EXPECT_EQ(p.log[1].rfind("Something gone wrong, level 2, tower 1, row 4,", 0), 0u) << p.log[1];
}

TEST(SheetLayout, LinesShorterThanTheWidthAreLeftOut) {
    // "MC,1" is shorter than W = 8 and is no storey: it neither moves the hero nor sets its
    // strength.
    std::string text =
        "Level1,,,,,,,,\n"
        "a,b,c,d,e,f,g,h,End\n"
        ",,,,,,,,\n"
        ",,SWORD_1,1,,,,,\n"
        "MC,1\n"
        "MC,9,SWORD_2,2,,,,,\n"
        "End,,,,,,,,\n";
    LevelData level = ParseOne(text);
    EXPECT_EQ(level.myTowerData.strength, 9);
    // The remaining hero row is the bottom one, hence storey 0. W = 8 gives (8 - 2) / 2 = 3
    // towers, and the first has two floors because the short line adds none.
    EXPECT_EQ(level.myTowerData.startIndex, 0);
    ASSERT_EQ(level.enemyTowerDatas.size(), 3u);
    EXPECT_EQ(FloorsOf(level.enemyTowerDatas[0]), (Floors{{{ET::SWORD_1, 1}}, {{ET::SWORD_2, 2}}}));
}

}  // namespace

namespace {

bool HasControlByte(const std::string& s) {
    // The bytes are read as unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed
    // char and pass for control codes. A newline is permitted because log lines end with one.
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    return false;
}

// Messages quote sheet text; a NUL or an escape in a cell must not reach a terminal raw.
TEST(SheetMessages, ControlBytesInCellsAreWrittenEscaped) {
    // Explicit lengths keep the NUL bytes in the strings. The literal "1\0" "2" is split because
    // \02 would be read as a single octal escape. The shown text uses two upper-case hex digits,
    // so the escape byte appears as \x1B.
    struct Case {
        const char* what;
        Row row;
        const char* shown;
        bool fails;
    } cases[] = {
        {"NUL inside an unknown kind", {"MC", "1", std::string("SWO\0RD", 6), "10"}, "SWO\\x00RD", true},
        {"escape inside a bad strength", {"MC", "1", "SWORD_1", "1\x1b[2J"}, "1\\x1B[2J", false},
        {"NUL inside a hero strength", {"MC", std::string("1\0" "2", 3), "SWORD_1", "1"}, "1\\x002", true},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(Block(1, 4, {c.row}));
        EXPECT_EQ(p.levels.has_value(), !c.fails) << c.what;
        // Error and log are joined because the text turns up in different places: a bad occupant
        // strength is only logged, while the other two cases refuse the sheet.
        std::string all = p.error;
        for (const auto& line : p.log) all += line;
        EXPECT_FALSE(HasControlByte(all)) << c.what;
        EXPECT_NE(all.find(c.shown), std::string::npos) << c.what << ": " << all;
    }
}

TEST(SheetMessages, ASheetAboveTheCapIsRefusedUnread) {
    std::string text = Block(1, 4, {{"MC", "1", "SWORD_1", "1"}});
    // Newlines pad a valid block to one byte past the cap, so the size is the only reason left for
    // refusing it.
    text.resize(EditUtils::kMaxSheetBytes + 1, '\n');
    std::string error;
    EXPECT_FALSE(EditUtils::CreateLevelDatas(text, nullptr, &error));
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
}

}  // namespace

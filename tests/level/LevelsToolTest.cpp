/*
 * Tests the level-sheet checker at three depths: CheckLevelSheet on text built in memory,
 * RunLevelsCheck on file paths, and the `levels check` command of the game run as a child process.
 * In JSON mode results and errors both go to the output stream. In plain mode the output gets one
 * line per level, and log lines and errors go to the error stream. The exit code is 0 when the
 * sheet parses, even with skipped occupants, and 1 when it fails or cannot be read.
 */
#include "tools/LevelsTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "level/SheetText.h"

namespace {

using sheet::Block;

struct ToolRun {
    int code;
    std::string out, err;
};

// Gives the tool separate string streams, so a test can tell which of the two a message went to.
ToolRun Check(const std::string& text, bool json) {
    std::ostringstream out, err;
    int code = CheckLevelSheet(text, json, out, err);
    return {code, out.str(), err.str()};
}

// The whole text is compared, so key order and the final newline are part of the format. Hero
// tower floors count from the bottom: the MC row is floor 0 and the armour row above it is floor
// 1. The enemy cells of the upper row are empty, so that tower gets a single floor.
TEST(LevelsTool, JsonShapeOfTheRecords) {
    std::string text = Block(1, 4, {{"BONUS_ARMOR_1", "20", "", ""}, {"MC", "100", "SWORD_1", "10"}});
    ToolRun run = Check(text, true);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "{\"levels\":[{\"myTower\":{\"floorCount\":2,\"startIndex\":0,\"strength\":100,\"hasBonus\":true,"
              "\"bonus\":[{\"floorIndex\":1,\"type\":\"BONUS_ARMOR_1\",\"strength\":20}]},\"enemyTowers\":[{"
              "\"floors\":[[{\"type\":\"SWORD_1\",\"strength\":10,\"extendData\":\"\"}]]}]}],\"log\":[]}\n");
}

// Width 6 means two hero columns and two towers of two columns each. A slash puts several
// occupants on one floor and pairs them with the strengths in order: SWORD_1 gets 10, while
// SWORD_2 gets "x", is skipped and leaves a log line without failing the sheet.
TEST(LevelsTool, JsonKeepsFloorOrderExtraDataAndTheLog) {
    std::string text = Block(1, 6,
                             {{"", "", "GOBLIN_1[SWORD_2+40]", "30", "BEE", "1"},
                              {"MC", "50", "SWORD_1/SWORD_2", "10/x", "", ""}}) +
                       Block(2, 2, {{"MC", "7"}});
    ToolRun run = Check(text, true);
    ASSERT_EQ(run.code, 0) << run.out;
    auto doc = nlohmann::json::parse(run.out);
    ASSERT_EQ(doc["levels"].size(), 2u);
    const auto& towers = doc["levels"][0]["enemyTowers"];
    ASSERT_EQ(towers.size(), 2u);
    // Enemy floors keep the sheet's order, top row first, unlike the hero tower, which counts from
    // the bottom.
    EXPECT_EQ(towers[0]["floors"][0][0]["type"], "GOBLIN_1");
    EXPECT_EQ(towers[0]["floors"][0][0]["extendData"], "SWORD_2+40");
    ASSERT_EQ(towers[0]["floors"][1].size(), 1u);  // SWORD_2 skipped
    EXPECT_EQ(towers[0]["floors"][1][0]["type"], "SWORD_1");
    EXPECT_EQ(towers[1]["floors"].size(), 1u);
    // A block of width 2 has no tower columns, so the level has no enemy tower at all.
    EXPECT_EQ(doc["levels"][1]["enemyTowers"].size(), 0u);
    EXPECT_EQ(doc["levels"][1]["myTower"]["hasBonus"], false);
    EXPECT_EQ(doc["levels"][1]["myTower"]["bonus"].size(), 0u);
    ASSERT_EQ(doc["log"].size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest open. Rows count from 0 at the "Level" line: three
    // heading lines make the first floor row 3 and the second row 4.
    EXPECT_EQ(doc["log"][0].get<std::string>().rfind("Something gone wrong, level 1, tower 1, row 4,  enemy type "
                                                      "SWORD_2, power x\n",
                                                      0),
              0u);
}

// An unknown kind fails the whole sheet, where a bad strength only drops one occupant.
TEST(LevelsTool, FailedSheetGivesErrorAndLogAndExitOne) {
    std::string text = Block(1, 4, {{"MC", "1", "Sword_1", "5"}});
    ToolRun json = Check(text, true);
    EXPECT_EQ(json.code, 1);
    auto doc = nlohmann::json::parse(json.out);
    // A failed run has just "error" and "log"; there is no "levels" key holding a partial result.
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_NE(doc["error"].get<std::string>().find("level 1, tower 1, row 3"), std::string::npos);
    EXPECT_EQ(doc["log"], nlohmann::json::array({"Something gone wrong, level 1, tower 1, row 3, enemy type Sword_1, "
                                                 "power 5, "}));

    ToolRun plain = Check(text, false);
    EXPECT_EQ(plain.code, 1);
    EXPECT_TRUE(plain.out.empty());
    EXPECT_NE(plain.err.find("enemy type Sword_1"), std::string::npos);
    EXPECT_NE(plain.err.find("error: level 1, tower 1, row 3"), std::string::npos);
}

// Level 1 has two floors in the first tower and one in the second, and 1 + 2 + 1 = 4 occupants.
// Level 2 still counts one tower because its columns exist, although no floor has an occupant.
TEST(LevelsTool, OneLinePerLevel) {
    std::string text = Block(1, 6,
                             {{"", "", "SWORD_2", "25", "ARCHER", "40"},
                              {"MC", "50", "SWORD_1/SWORD_1", "10/12", "", ""}}) +
                       Block(2, 4, {{"MC", "5", "", ""}});
    ToolRun run = Check(text, false);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "level 1: towers 2, floors 3, occupants 4, strongest ARCHER 40\n"
              "level 2: towers 1, floors 0, occupants 0, strongest none\n");
    EXPECT_TRUE(run.err.empty());
}

TEST(LevelsTool, BrokenUtf8StillGivesValidJson) {
    // A cut multi-byte character inside a cell reaches the log and the error text.
    for (const char* occupant : {"SWORD_1", "A\xC3" "B"}) {
        std::string text = Block(1, 4, {{"MC", "1", occupant, "x\xE2\x82"}});
        ToolRun run = Check(text, true);
        ASSERT_FALSE(run.out.empty());
        nlohmann::json doc;
        EXPECT_NO_THROW(doc = nlohmann::json::parse(run.out)) << run.out;
        EXPECT_EQ(doc["log"].size(), 1u) << occupant;
    }
}

TEST(LevelsTool, UnreadableSheet) {
    for (bool json : {false, true}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunLevelsCheck(SS_TEST_DATA_DIR "/levels/does-not-exist.csv", json, out, err), 1);
        // A path that is a directory must be refused just like a missing file.
        EXPECT_EQ(RunLevelsCheck(SS_TEST_DATA_DIR "/levels", json, out, err), 1);
        if (json) {
            // Both calls wrote to the same stream, so it holds two JSON documents. Cutting at the
            // first newline leaves the one for the missing file.
            auto doc = nlohmann::json::parse(out.str().substr(0, out.str().find('\n')));
            EXPECT_NE(doc["error"].get<std::string>().find("does-not-exist.csv"), std::string::npos);
        } else {
            EXPECT_NE(err.str().find("cannot read"), std::string::npos);
        }
    }
}

TEST(LevelsTool, SubcommandOfTheGame) {
    struct Case {
        const char* args;
        int code;
        const char* outPart;
    } cases[] = {
        {"levels check " SS_TEST_DATA_DIR "/levels/two-levels.csv", 0, "level 2: towers 2"},
        {"levels check " SS_TEST_DATA_DIR "/levels/two-levels.csv --json", 0, "{\"levels\":[{\"myTower\""},
        {"levels check " SS_TEST_DATA_DIR "/levels/unknown-kind.csv --json", 1, "{\"error\":"},
    };
    for (const auto& c : cases) {
        // The pipe carries standard output alone, so the last row also shows that a JSON error is
        // printed there.
        std::string command = std::string(SS_GAME_EXE) + " " + c.args + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        // The output is read to its end first, so the child cannot block on a full pipe. pclose
        // then waits for it and returns a wait status, from which WEXITSTATUS takes the exit code.
        int status = pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
        EXPECT_NE(out.find(c.outPart), std::string::npos) << c.args << ":\n" << out;
    }
}

}  // namespace

// A short soak of the shipped levels: every turn ends and the session moves on level after level.
#include "tools/SoakTool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/Engine.h"

namespace {

TEST(SoakTool, ChainedLevelsEndEveryTurn) {
    SoakOptions options;
    options.sheet = SS_SOURCE_ASSET_DIR "/levels/ExcelLevelDesign.csv";
    options.levels = 30;
    options.every = 10;
    std::ostringstream out, err;
    SoakResult result;
    ASSERT_EQ(RunSoak(options, out, err, &result), 0) << err.str();
    EXPECT_EQ(result.stuckTurns, 0) << result.firstStuck;
    EXPECT_EQ(result.won + result.lost + result.skipped, 30);
    EXPECT_GT(result.won, 10) << "the bot wins most early levels";
    EXPECT_GE(result.taps, 100);
    ASSERT_EQ(result.samples.size(), 3u);  // levels 10, 20, 30
    EXPECT_EQ(result.samples.back().levels, 30);
    EXPECT_GT(result.samples.back().rssMb, 0);
    EXPECT_NE(out.str().find("\"summary\""), std::string::npos);
}

TEST(SoakTool, RefusesBadOptions) {
    std::ostringstream out, err;
    SoakOptions missing;
    missing.sheet = "/nonexistent/sheet.csv";
    EXPECT_EQ(RunSoak(missing, out, err), 2);
    SoakOptions zero;
    zero.sheet = SS_SOURCE_ASSET_DIR "/levels/ExcelLevelDesign.csv";
    zero.levels = 0;
    EXPECT_EQ(RunSoak(zero, out, err), 2);
    EXPECT_NE(err.str().find("cannot read the sheet"), std::string::npos) << err.str();
}

}  // namespace

// A short soak of the shipped levels: every turn ends and the session moves on level after level.
#include "tools/SoakTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/Engine.h"

namespace {

// One session for both checks: ctest runs every test in its own process, and the session is
// the slow part of this file.
TEST(SoakTool, ChainedLevelsEndEveryTurnAndLeaveNothingBehind) {
    SoakOptions options;
    options.sheet = SS_SOURCE_ASSET_DIR "/levels/ExcelLevelDesign.csv";
    options.levels = 40;
    options.every = 10;
    std::ostringstream out, err;
    SoakResult result;
    ASSERT_EQ(RunSoak(options, out, err, &result), 0) << err.str();
    EXPECT_EQ(result.stuckTurns, 0) << result.firstStuck;
    EXPECT_EQ(result.won + result.lost + result.skipped, 40);
    EXPECT_GT(result.won, 10) << "the bot wins most early levels";
    EXPECT_GE(result.taps, 150);
    ASSERT_EQ(result.samples.size(), 4u);  // levels 10, 20, 30, 40
    EXPECT_EQ(result.samples.back().levels, 40);
    EXPECT_GT(result.samples.back().rssMb, 0);
    EXPECT_NE(out.str().find("\"summary\""), std::string::npos);

    // The reference level replayed at each report stands on the same objects and plays the
    // same frames once the pools are warm: whatever a level leaves behind (a root, a listener,
    // a timer, a component) shows here, whichever levels came between the reports.
    const SoakSample& warm = result.samples[1];
    EXPECT_GT(warm.probeObjects, 100u);
    EXPECT_GT(warm.probeFrames, 60);
    for (size_t i = 2; i < result.samples.size(); ++i) {
        const SoakSample& s = result.samples[i];
        SCOPED_TRACE("report after level " + std::to_string(s.levels));
        EXPECT_EQ(s.probeObjects, warm.probeObjects);
        EXPECT_EQ(s.probeComponents, warm.probeComponents);
        EXPECT_EQ(s.roots, warm.roots);
        EXPECT_EQ(s.listeners, warm.listeners);
        EXPECT_EQ(s.timers, warm.timers);
        EXPECT_EQ(s.routines, warm.routines);
        EXPECT_EQ(s.probeFrames, warm.probeFrames) << "the same taps take the same frames";
    }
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
    SoakOptions pastTheSheet = zero;
    pastTheSheet.levels = 10;
    pastTheSheet.probeLevel = 100000;
    EXPECT_EQ(RunSoak(pastTheSheet, out, err), 2);
    EXPECT_NE(err.str().find("reference level 100000 is not in the sheet"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("cannot read the sheet"), std::string::npos) << err.str();
}

}  // namespace

// A turn always ends: a step whose completion can never come is reported and the turn released,
// and a level torn down under a turn ends it without a word.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "battle/TurnPlayer.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "support/SimHarness.h"

namespace {

class TurnPlayerTest : public SimTest {};

// Two floors, an archer on top to react: every step of a turn has time to be cut.
const std::string kSheet = Level(1, 4, {",,ARCHER,10", ",,SWORD_1,10", "MC,100,SWORD_1,10"});

TEST_F(TurnPlayerTest, AStepThatCanNeverCompleteIsReportedAndTheTurnReleased) {
    struct Case {
        const char* step;
        const char* cutAt;  // seconds after the tap: every tween and delayed call is killed then
    };
    // The hero lands at 0.6 s, the exchange ends near 1.9 s, he is home again near 2.4 s and the
    // archer aims from about 2.5 s: its launch cut there leaves a reaction that nothing will end.
    const Case cases[] = {
        {"the jump", "0.3"}, {"the exchange", "0.9"}, {"the jump home", "2.1"}, {"the reactions", "2.6"}};
    for (const Case& c : cases) {
        engine::Log::Capture log;
        nlohmann::json r = SimulateWith(kSheet, 1, std::string("e0~") + c.cutAt + ",w0.2,e0", [](size_t token) {
            if (token == 0) engine::Tween::KillAll(false);
        });
        EXPECT_EQ(log.Count(fmt::format(TurnPlayer::kStuckLine, c.step)), 1u) << c.step << " at " << c.cutAt;
        ASSERT_EQ(r["taps"].size(), 3u) << c.step;
        EXPECT_EQ(r["taps"][2]["accepted"], true) << c.step << ": the turn was released, the next tap starts one";
        EXPECT_EQ(r["stuckAt"], nullptr) << c.step;
        engine::Engine::Get().Reset();
    }
}

TEST_F(TurnPlayerTest, ALevelRestartedUnderATurnEndsItQuietly) {
    engine::Log::Capture log;
    nlohmann::json r = Simulate(kSheet, 1, "e0~0.9,press:HUD_RESTART,e0");
    ASSERT_EQ(r["taps"].size(), 3u);
    EXPECT_EQ(r["taps"][1]["accepted"], true);
    EXPECT_EQ(r["taps"][2]["accepted"], true) << "the new level takes a tap";
    EXPECT_EQ(log.Count("A turn could not end"), 0u);
}

}  // namespace

// Every shipped level keeps a recorded winning order (assets/levels/solutions.json, written from
// `levels solve --json`); each is replayed through `simulate` and must still win, so no change
// to the rules or the sheet silently breaks a level. The battle model plays it alongside, and
// after every turn the scene must show what the model's state says: the levels as shipped now,
// while the battle corpus keeps the campaign as it was recorded.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "level/EditUtils.h"
#include "support/Playback.h"
#include "tools/SimulateTool.h"

namespace {

// Splits the replay into six separate tests, which a test runner can run side by side.
constexpr int kShards = 6;
const char* const kSheet = SS_ASSET_DIR "/levels/ExcelLevelDesign.csv";

nlohmann::json Solutions() {
    std::ifstream file(SS_ASSET_DIR "/levels/solutions.json");
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing. A file
    // that could not be opened reads as empty and ends the same way, so callers check is_discarded
    // first.
    return nlohmann::json::parse(file, nullptr, false);
}

std::vector<LevelData> ShippedLevels() {
    std::ifstream file(kSheet, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto levels = EditUtils::CreateLevelDatas(text.str(), nullptr, nullptr);
    return levels ? std::move(*levels) : std::vector<LevelData>{};
}

TEST(Solutions, OneRecordedOrderPerShippedLevel) {
    nlohmann::json solutions = Solutions();
    ASSERT_FALSE(solutions.is_discarded()) << "solutions.json does not parse";
    const auto& list = solutions["levels"];
    ASSERT_EQ(list.size(), ShippedLevels().size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]["level"], int(i) + 1);
        EXPECT_FALSE(list[i]["solution"].get<std::string>().empty()) << "level " << i + 1;
    }
}

class SolutionReplay : public ::testing::TestWithParam<int> {
protected:
    // The engine and the preference store are process-wide, so both are reset before another test
    // uses them.
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
    }
};

TEST_P(SolutionReplay, EveryRecordedOrderWinsInTheGame) {
    nlohmann::json solutions = Solutions();
    ASSERT_FALSE(solutions.is_discarded());
    const auto& list = solutions["levels"];
    const std::vector<LevelData> levels = ShippedLevels();
    ASSERT_EQ(levels.size(), list.size());
    for (size_t i = size_t(GetParam()); i < list.size(); i += kShards) {
        SimulateOptions o;
        o.sheet = kSheet;
        o.level = list[i]["level"].get<int>();
        o.taps = list[i]["solution"].get<std::string>();
        o.seed = 7;
        Playback playback(levels.at(size_t(o.level - 1)), o.level, o.taps);
        playback.Attach(o);
        std::ostringstream out, err;
        ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
        EXPECT_EQ(playback.Failure(), "") << "level " << o.level << " with " << o.taps << ": the scene differs from the model";
        EXPECT_GT(playback.Compared(), 0) << "level " << o.level;
        nlohmann::json r = nlohmann::json::parse(out.str());
        const std::string outcome = r["outcome"];
        EXPECT_TRUE(outcome == "won" || outcome == "coming_soon")
            << "level " << o.level << " with " << o.taps << " ends " << outcome << ", hero " << r["hero"].dump();
        for (const auto& tap : r["taps"]) EXPECT_TRUE(tap["accepted"].get<bool>()) << "level " << o.level << " " << tap.dump();
    }
}

// Range leaves out its end, giving shards 0 to 5. It has to use the same constant as the loop
// step, or some levels would never be replayed.
INSTANTIATE_TEST_SUITE_P(Shards, SolutionReplay, ::testing::Range(0, kShards));

}  // namespace

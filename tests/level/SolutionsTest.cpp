// Every shipped level keeps a recorded winning order (assets/levels/solutions.json, written from
// `levels solve --json`); each is replayed through `simulate` and must still win, so no change
// to the rules or the sheet silently breaks a level.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "level/EditUtils.h"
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

size_t ShippedLevelCount() {
    std::ifstream file(kSheet, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto levels = EditUtils::CreateLevelDatas(text.str(), nullptr, nullptr);
    // A sheet that does not parse counts as 0 levels, which then differs from the number of
    // recorded orders.
    return levels ? levels->size() : 0;
}

TEST(Solutions, OneRecordedOrderPerShippedLevel) {
    nlohmann::json solutions = Solutions();
    ASSERT_FALSE(solutions.is_discarded()) << "solutions.json does not parse";
    const auto& list = solutions["levels"];
    ASSERT_EQ(list.size(), ShippedLevelCount());
    for (size_t i = 0; i < list.size(); ++i) {
        // Entry i must be for level i + 1, so a gap, a duplicate or a wrong order is caught even
        // when the total is right.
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
    // Shard 2 takes indexes 2, 8, 14 and so on, which are levels 3, 9 and 15. Together the shards
    // visit each entry exactly once.
    for (size_t i = size_t(GetParam()); i < list.size(); i += kShards) {
        SimulateOptions o;
        o.sheet = kSheet;
        o.level = list[i]["level"].get<int>();
        o.taps = list[i]["solution"].get<std::string>();
        // A fixed seed gives every run the same random choices.
        o.seed = 7;
        std::ostringstream out, err;
        // Exit code 0 is not proof of a win; the outcome is checked separately below.
        ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
        nlohmann::json r = nlohmann::json::parse(out.str());
        const std::string outcome = r["outcome"];
        EXPECT_TRUE(outcome == "won" || outcome == "coming_soon")
            << "level " << o.level << " with " << o.taps << " ends " << outcome << ", hero " << r["hero"].dump();
        // A level could still be won with some taps refused, but then the recorded order no longer
        // fits the rules.
        for (const auto& tap : r["taps"]) EXPECT_TRUE(tap["accepted"].get<bool>()) << "level " << o.level << " " << tap.dump();
    }
}

// Range leaves out its end, giving shards 0 to 5. It has to use the same constant as the loop
// step, or some levels would never be replayed.
INSTANTIATE_TEST_SUITE_P(Shards, SolutionReplay, ::testing::Range(0, kShards));

}  // namespace

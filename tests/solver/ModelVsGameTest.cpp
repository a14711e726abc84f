// The battle model must not drift from the game: random tap orders over the shipped levels and
// over random levels are played by both, and after every turn the outcome, the hero and every
// occupant must agree. Sharded so ctest runs the shards side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "level/EditUtils.h"
#include "solver/LevelGenerator.h"
#include "solver/LevelSolver.h"
#include "support/GameDriver.h"
#include "tools/ModelGeometry.h"

namespace {

constexpr int kShards = 8;
// Orders per shipped level, and random levels (one order each) per shard.
constexpr int kOrdersPerShippedLevel = 10;
constexpr int kRandomLevelsPerShard = 60;

std::string ShippedSheet() {
    std::ifstream file(SS_ASSET_DIR "/levels/ExcelLevelDesign.csv", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Mostly the greedy tap, sometimes any tap: long enough games that reach the late floors.
solver::Tap PickTap(const solver::State& s, std::mt19937_64& rng) {
    auto moves = solver::BattleModel::Moves(s);
    if (rng() % 100 < 65) return solver::LevelSolver::GreedyTap(s);
    return moves[rng() % moves.size()];
}

bool HasCaptive(int levelNumber) {
    static const std::vector<int> levels = CaptiveLevels();
    return std::find(levels.begin(), levels.end(), levelNumber) != levels.end();
}

// The next tap of an order, or none to stop.
using TapChooser = std::function<std::optional<solver::Tap>(const solver::State&, int turn)>;

// Plays one order on both sides; returns the number of turns played, or a failure.
::testing::AssertionResult PlayBoth(const std::string& sheet, int levelNumber, const LevelData& level,
                                    const TapChooser& choose, int& turns) {
    solver::State model = solver::BattleModel::Build(level, HasCaptive(levelNumber));
    GameDriver game;
    if (!game.Start(sheet, levelNumber)) return ::testing::AssertionFailure() << "level " << levelNumber << " did not build";
    std::string order;
    for (turns = 0; turns < 40; ++turns) {
        if (solver::BattleModel::Moves(model).empty()) break;
        std::optional<solver::Tap> next = choose(model, turns);
        if (!next) break;
        solver::Tap tap = *next;
        solver::TurnResult r = solver::BattleModel::Play(model, tap);
        order += (order.empty() ? "" : ",") + tap.Token();
        if (r.needsWait) order += std::string(",") + solver::kWaitToken;
        bool accepted = game.Play(tap, r.needsWait);
        BattleView expected = BattleView::Of(model), actual = game.View();
        auto where = [&] { return "level " + std::to_string(levelNumber) + ", taps " + order; };
        if (!accepted) return ::testing::AssertionFailure() << where() << ": the game refused the last tap";
        if (expected.over != actual.over || expected.won != actual.won)
            return ::testing::AssertionFailure() << where() << ": model " << (expected.won ? "won" : expected.over ? "lost" : "playing")
                                                 << ", game " << (actual.won ? "won" : actual.over ? "lost" : "playing") << "\n  model "
                                                 << expected.Describe() << "\n  game  " << actual.Describe();
        if (expected.over) {
            ++turns;  // the last turn counts too
            return ::testing::AssertionSuccess();
        }
        if (!expected.SameState(actual))
            return ::testing::AssertionFailure() << where() << "\n  model " << expected.Describe() << "\n  game  "
                                                 << actual.Describe();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayBoth(const std::string& sheet, int levelNumber, const LevelData& level, uint64_t seed,
                                    int& turns) {
    std::mt19937_64 rng(seed);
    return PlayBoth(sheet, levelNumber, level, [&rng](const solver::State& s, int) { return PickTap(s, rng); }, turns);
}

class ModelVsGame : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { solver::BattleModel::SetGeometry(MeasureGameGeometry()); }
};

TEST_P(ModelVsGame, ShippedLevelsAgreeTurnByTurn) {
    const std::string sheet = ShippedSheet();
    auto levels = EditUtils::CreateLevelDatas(sheet, nullptr, nullptr);
    ASSERT_TRUE(levels);
    int played = 0;
    for (size_t i = size_t(GetParam()); i < levels->size(); i += kShards)
        for (int k = 0; k < kOrdersPerShippedLevel; ++k) {
            int turns = 0;
            EXPECT_TRUE(PlayBoth(sheet, int(i) + 1, (*levels)[i], 1000 * i + k, turns));
            played += turns;
        }
    EXPECT_GT(played, 0);
}

TEST_P(ModelVsGame, RandomLevelsAgreeTurnByTurn) {
    std::mt19937_64 rng(uint64_t(GetParam()) * 7919 + 11);
    std::string sheet;
    std::vector<LevelData> levels;
    for (int i = 0; i < kRandomLevelsPerShard; ++i) {
        solver::LevelShape shape;
        shape.towers = 1 + int(rng() % 2);
        shape.floors = 3 + int(rng() % 3);
        shape.heroStrength = 50 + int(rng() % 400);
        shape.items = int(rng() % 3);
        levels.push_back(solver::LevelGenerator::Random(rng, shape));
        sheet += solver::LevelGenerator::SheetBlock(levels.back(), i + 1);
    }
    auto parsed = EditUtils::CreateLevelDatas(sheet, nullptr, nullptr);
    ASSERT_TRUE(parsed) << sheet;
    ASSERT_EQ(parsed->size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ((*parsed)[i], levels[i]) << "the sheet text reads back as the level, level " << i + 1;
        int turns = 0;
        EXPECT_TRUE(PlayBoth(sheet, int(i) + 1, levels[i], rng(), turns)) << solver::LevelGenerator::SheetBlock(levels[i], int(i) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, ModelVsGame, ::testing::Range(0, kShards));

// Small battles at levels 4 (a captive, a level after it) and 5 (no captive, the sheet's last),
// played in a fixed order on both sides.
class ModelVsGameFixed : public ::testing::Test {
protected:
    void SetUp() override { solver::BattleModel::SetGeometry(MeasureGameGeometry()); }

    struct Case {
        const char* what;
        std::vector<std::string> rows;  // top floor first, the hero's row last
        std::vector<solver::Tap> taps;
        std::vector<int> levels;  // played at these level numbers
        const char* end;          // the model's outcome after the last tap: "won", "lost", "playing"
    };

    static void Play(const Case& c) {
        std::string sheet;
        for (int n = 1; n <= 3; ++n) sheet += "Level" + std::to_string(n) + ",,,,\nc0,c1,c2,c3,End\n,,,,\nMC,100,SWORD_1,5\nEnd,,,,\n";
        for (int n = 4; n <= 5; ++n) {
            sheet += "Level" + std::to_string(n) + ",,,,\nc0,c1,c2,c3,End\n,,,,\n";
            for (const auto& row : c.rows) sheet += row + "\n";
            sheet += "End,,,,\n";
        }
        auto levels = EditUtils::CreateLevelDatas(sheet, nullptr, nullptr);
        ASSERT_TRUE(levels && levels->size() == 5u) << sheet;
        for (int number : c.levels) {
            const LevelData& level = (*levels)[size_t(number - 1)];
            int turns = 0;
            EXPECT_TRUE(PlayBoth(sheet, number, level,
                                 [&](const solver::State&, int turn) -> std::optional<solver::Tap> {
                                     if (size_t(turn) >= c.taps.size()) return std::nullopt;
                                     return c.taps[size_t(turn)];
                                 },
                                 turns))
                << c.what << ", level " << number;
            EXPECT_EQ(turns, int(c.taps.size())) << c.what << ", level " << number;
            solver::State model = solver::BattleModel::Build(level, HasCaptive(number));
            for (const solver::Tap& t : c.taps) solver::BattleModel::Play(model, t);
            BattleView end = BattleView::Of(model);
            EXPECT_EQ(end.won ? "won" : end.over ? "lost" : "playing", std::string(c.end)) << c.what << ", level " << number;
        }
    }
    const solver::Tap e0{false, 0};
};

// On the captive's floor the hero lands further right, nearer the shooters: here the dragon's
// first head then lands before the priest's buff instead of after it.
TEST_F(ModelVsGameFixed, TheHeroLandsBesideTheCaptive) {
    ASSERT_TRUE(HasCaptive(4));
    ASSERT_FALSE(HasCaptive(5));
    const Case cases[] = {
        // Lands on floor 1 beside the captive; the dragon and the priest stand level with him.
        {"beside the captive", {",,PRIEST_1/DUAL_DRAGON_1,5/10", "MC,100,SWORD_1/SWORD_1,10/1000"}, {e0}, {4, 5}, "playing"},
        // The first turn adds a floor below, lifting the captive to floor 2; the second landing
        // (the middle of three, floor 1) is no longer beside it.
        {"the captive's floor moves up",
         {",,PRIEST_1/DUAL_DRAGON_1,5/10", ",,SWORD_1/SWORD_1,5/1000", "MC,100,SWORD_1,10"},
         {e0, e0},
         {4, 5},
         "playing"},
    };
    for (const Case& c : cases) Play(c);
}

// The blast of the bomber that cleared the last floor lands after the tower has fallen.
TEST_F(ModelVsGameFixed, TheLastBombersBlast) {
    const Case cases[] = {
        {"the blast kills the hero", {"MC,100,BOMBER_1,200"}, {e0}, {4, 5}, "lost"},
        {"the hero outlives the blast", {"MC,100,BOMBER_1,60"}, {e0}, {4, 5}, "won"},
        {"after a kill, the blast kills the hero", {",,BOMBER_2,300", "MC,100,SWORD_1,50"}, {e0, e0}, {4, 5}, "lost"},
    };
    for (const Case& c : cases) Play(c);
}

}  // namespace

// The battle model must not drift from the game: random tap orders over the shipped levels and
// over random levels are played by both, and after every turn the outcome, the hero and every
// occupant must agree. Sharded so ctest runs the shards side by side.
#include <gtest/gtest.h>

#include <fstream>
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

// Plays one order on both sides; returns the number of turns played, or a failure.
::testing::AssertionResult PlayBoth(const std::string& sheet, int levelNumber, const LevelData& level, uint64_t seed,
                                    int& turns) {
    std::mt19937_64 rng(seed);
    solver::State model = solver::BattleModel::Build(level);
    GameDriver game;
    if (!game.Start(sheet, levelNumber)) return ::testing::AssertionFailure() << "level " << levelNumber << " did not build";
    std::string order;
    for (turns = 0; turns < 40; ++turns) {
        if (solver::BattleModel::Moves(model).empty()) break;
        solver::Tap tap = PickTap(model, rng);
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
        if (expected.over) return ::testing::AssertionSuccess();
        if (!expected.SameState(actual))
            return ::testing::AssertionFailure() << where() << "\n  model " << expected.Describe() << "\n  game  "
                                                 << actual.Describe();
    }
    return ::testing::AssertionSuccess();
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

}  // namespace

// The sensible player: the floors it picks, its exact win rate against the sampled one, the kinds
// a level introduces, and the difficulty curve's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>
#include <set>
#include <fstream>
#include <sstream>

#include "level/EditUtils.h"
#include "meta/codex/EnemyCodex.h"
#include "solver/LevelSolver.h"
#include "support/SimHarness.h"
#include "support/SolverLevels.h"
#include "tools/LevelsToolSolve.h"
#include "tools/ModelGeometry.h"

namespace {

using solver::LevelSolver;

using SensiblePlayerTest = MeasuredModelTest;

TEST_F(SensiblePlayerTest, SmallLevelsHaveTheRatesAPlayerWhoReadsTheNumbersMeets) {
    struct Row {
        const char* what;
        std::vector<std::string> rows;  // top floor first, the hero's row last
        double rate;
    };
    const Row rows[] = {
        {"one weaker occupant", {",,SWORD_1,50", "MC,100,SWORD_1,1"}, 1.0},
        {"only a stronger one: tapped anyway, and lost", {",,SWORD_1,150", "MC,100,SWORD_1,1"}, 0.0},
        // The sensible player never taps 120 first (it shows more than 100); after 60 the hero
        // has 160 and both wins follow.
        {"the weaker first, then the rest", {",,SWORD_1,120", ",,SWORD_1,60", "MC,100,SWORD_1,1"}, 1.0},
        // 50 and 90 show less than 100; whichever comes first, the hero then outgrows the rest.
        {"two weaker, one stronger", {",,SWORD_1,130", ",,SWORD_1,90", ",,SWORD_1,50", "MC,100,SWORD_1,1"}, 1.0},
    };
    for (const Row& r : rows) {
        const LevelData level = OneLevel(r.rows);
        auto rate = LevelSolver::SensibleWinRate(level, false, 100000, 0, 1);
        EXPECT_TRUE(rate.exact) << r.what;
        EXPECT_DOUBLE_EQ(rate.value, r.rate) << r.what;
    }
}

TEST_F(SensiblePlayerTest, SensibleTapsSkipFloorsThatShowMoreThanTheHero) {
    const LevelData level = OneLevel({",,SWORD_1,150", ",,SWORD_1,60", "BONUS_SWORD_3,50,,", "MC,100,SWORD_1,1"});
    solver::State s = solver::BattleModel::Build(level);
    std::vector<solver::Tap> taps = LevelSolver::SensibleTaps(s);
    std::vector<std::string> tokens;
    for (const auto& t : taps) tokens.push_back(t.Token());
    EXPECT_EQ(tokens, (std::vector<std::string>{"p1", "e0", "e1"})) << "the item, the 1 and the 60, not the 150";
}

// On the recorded campaign: where the search can be exact it agrees with sampling, and the
// levels a designer knows for certain read as such.
TEST_F(SensiblePlayerTest, ExactRatesAgreeWithSampledGamesOnTheRecordedCampaign) {
    const auto levels = RecordedCampaign();
    ASSERT_EQ(levels.size(), 60u);
    struct Row {
        int level;
        double known;  // < 0: not known by heart
    };
    const Row rows[] = {{1, 1.0}, {13, -1}, {29, -1}, {44, -1}, {51, 1.0}, {52, 0.0}, {55, 1.0}, {59, 0.0}};
    for (const Row& r : rows) {
        const LevelData& level = levels[size_t(r.level - 1)];
        auto exact = LevelSolver::SensibleWinRate(level, false, 4'000'000, 0, 1);
        ASSERT_TRUE(exact.exact) << "level " << r.level;
        auto sampled = LevelSolver::SensibleWinRate(level, false, 0, 3000, 5);
        EXPECT_FALSE(sampled.exact);
        EXPECT_EQ(sampled.samples, 3000);
        EXPECT_NEAR(sampled.value, exact.value, 0.04) << "level " << r.level;
        if (r.known >= 0) {
            EXPECT_DOUBLE_EQ(exact.value, r.known) << "level " << r.level;
        }
    }
}

TEST_F(SensiblePlayerTest, EachKindIsIntroducedOnceWhereItIsFirstMet) {
    const auto levels = RecordedCampaign();
    ASSERT_EQ(levels.size(), 60u);
    const auto introduced = LevelSolver::Introductions(levels);
    EXPECT_EQ(introduced[0], (std::vector<std::string>{"SWORD"}));
    EXPECT_EQ(introduced[12], (std::vector<std::string>{"ARCHER"}));
    EXPECT_EQ(introduced[23], (std::vector<std::string>{"PET_DRAGON"}));
    EXPECT_TRUE(introduced[40].empty());
    std::set<std::string> all;
    size_t total = 0;
    for (const auto& kinds : introduced) {
        all.insert(kinds.begin(), kinds.end());
        total += kinds.size();
    }
    EXPECT_EQ(all.size(), total) << "a kind is introduced once";
    EXPECT_EQ(LevelSolver::KindName(EntityType::BONE_ARCHER_3), "BONE_ARCHER");
    EXPECT_EQ(LevelSolver::KindName(EntityType::SPELL_STAR_STRIKE), "SPELL_STAR_STRIKE");
}

// The shipped campaign keeps the curve its designers set (see `levels curve`): every level
// winnable, the sensible player's win rate falling block by block, every kind introduced
// gently and met again soon. The reports are built here with the cheaper searches (no share of
// losing orders), so the check runs on every build.
TEST_F(SensiblePlayerTest, TheShippedCampaignKeepsItsCurve) {
    std::ifstream file(SS_ASSET_DIR "/levels/ExcelLevelDesign.csv", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto levels = EditUtils::CreateLevelDatas(text.str(), nullptr, nullptr);
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->size(), 100u);
    const std::vector<int> captives = CaptiveLevels();
    const auto introductions = LevelSolver::Introductions(*levels);
    std::vector<solver::LevelReport> reports(levels->size());
    std::set<std::string> shapes;
    for (size_t i = 0; i < levels->size(); ++i) {
        const LevelData& level = (*levels)[i];
        const bool captive = std::find(captives.begin(), captives.end(), int(i) + 1) != captives.end();
        solver::LevelReport& r = reports[i];
        r.level = int(i) + 1;
        r.winnable = LevelSolver::Winnable(level, captive, 2'000'000) == std::optional<bool>(true);
        r.sensibleWinRate = LevelSolver::SensibleWinRate(level, captive, 300000, 2000, 1).value;
        r.introduces = introductions[i];
        r.kinds = LevelSolver::KindsOf(level);
        const solver::State root = solver::BattleModel::Build(level, captive);
        for (const solver::Tap& t : LevelSolver::SensibleTaps(root)) {
            solver::State s = root;
            const solver::TurnResult turn = solver::BattleModel::Play(s, t);
            if (turn.outcome == solver::Outcome::REFUSED) continue;
            ++r.sensibleFirstTaps;
            const bool lost = turn.outcome == solver::Outcome::LOST ||
                              (turn.outcome == solver::Outcome::PLAYING && LevelSolver::Winnable(s, 2'000'000) == std::optional<bool>(false));
            r.sensibleLosingFirstTaps += lost;
        }
        EXPECT_TRUE(shapes.insert(LevelSolver::ShapeKey(level)).second) << "level " << i + 1 << " has the shape of an earlier one";
    }
    const auto findings = CurveFindings(reports);
    for (const auto& f : findings) ADD_FAILURE() << f;
    // Each codex card opens with every kind it explains in sight.
    for (const auto& f : EnemyCodex::CardsOutOfSight(*levels)) ADD_FAILURE() << f;
}

TEST(DifficultyCurve, EachRuleIsCheckedOnItsOwn) {
    // A campaign of 30 levels that holds every rule, then one change at a time.
    auto holds = [] {
        std::vector<solver::LevelReport> r(30);
        for (int i = 0; i < 30; ++i) {
            r[size_t(i)].level = i + 1;
            r[size_t(i)].winnable = true;
            r[size_t(i)].sensibleFirstTaps = 3;
            r[size_t(i)].sensibleLosingFirstTaps = 1;
            r[size_t(i)].sensibleWinRate = i < 10 ? 0.9 : i < 20 ? 0.7 : 0.5;
        }
        return r;
    };
    EXPECT_TRUE(CurveFindings(holds()).empty());
    struct Row {
        const char* what;
        std::function<void(std::vector<solver::LevelReport>&)> change;
        const char* says;
    };
    const Row rows[] = {
        {"an early level too hard", [](auto& r) { r[3].sensibleWinRate = 0.7; }, "below 0.8"},
        {"a later level too easy", [](auto& r) { r[14].sensibleWinRate = 0.97; }, "outside 0.15 to 0.95"},
        {"a later level too hard", [](auto& r) { r[24].sensibleWinRate = 0.1; }, "outside 0.15 to 0.95"},
        {"two breathers in a block", [](auto& r) { r[11].sensibleWinRate = r[12].sensibleWinRate = 0.92; }, "breathers"},
        {"a block easier than the one before", [](auto& r) { for (int i = 20; i < 30; ++i) r[size_t(i)].sensibleWinRate = 0.8; }, "rises above"},
        {"every sensible first tap loses", [](auto& r) { r[16].sensibleLosingFirstTaps = 3; }, "every sensible first tap"},
        {"a level that cannot be won", [](auto& r) { r[5].winnable = false; }, "cannot be won"},
        {"a harsh introduction",
         [](auto& r) {
             r[12].introduces = r[12].kinds = r[13].kinds = {"ARCHER"};
             r[12].sensibleWinRate = 0.65;
         },
         "introduces ARCHER"},
        {"a kind never met again", [](auto& r) { r[12].introduces = r[12].kinds = {"ARCHER"}; }, "not met again"},
    };
    for (const Row& row : rows) {
        auto r = holds();
        row.change(r);
        auto findings = CurveFindings(r);
        ASSERT_FALSE(findings.empty()) << row.what;
        bool said = false;
        for (const auto& f : findings) said = said || f.find(row.says) != std::string::npos;
        EXPECT_TRUE(said) << row.what << ": " << findings.front();
    }
}

}  // namespace

// Proving levels: what the search reports on levels small enough to count by hand, the figures of
// recorded campaign levels (the search must neither lose nor merge a state), what it says when it
// runs out of room, and the table it remembers states in.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "solver/LevelSolver.h"
#include "solver/StateTable.h"
#include "support/SolverLevels.h"
#include "tools/ModelGeometry.h"

namespace {

using solver::LevelReport;
using solver::LevelSolver;
using solver::SolveOptions;

using LevelSolverTest = MeasuredModelTest;

// Rows are top floor first; the hero's row (he starts at 100) is also the enemy tower's bottom floor.
TEST_F(LevelSolverTest, SmallLevelsReportWhatCountingByHandGives) {
    struct Row {
        const char* what;
        std::vector<std::string> rows;
        bool winnable;
        const char* solution;
        int firstTaps, losingFirstTaps;
        double losingShare;
        bool greedy;
        double sensible;
        int sensibleFirstTaps;
        int64_t states;
    };
    const Row rows[] = {
        // Floors 1, 60, 120. e2 loses at once (1 order); after e1 both orders win (2); after e0,
        // 60 then 120 wins and 120 first loses (2, 1 lost): 2 of 5 orders lose. Searched: after e0
        // {1} and {1, 60}, after e1 {60}, {60, 1} and {60, 120}, and each first tap.
        {"the weaker floors first", {",,SWORD_1,120", ",,SWORD_1,60", "MC,100,SWORD_1,1"}, true, "e0,e0,e0", 3, 1, 0.4, true,
         1.0, 2, 8},
        // Floors 1 and 150: every order loses, the one after 1 included.
        {"nothing weak enough", {",,SWORD_1,150", "MC,100,SWORD_1,1"}, false, "", 2, 2, 1.0, false, 0.0, 1, 3},
        // Floors 10, 20, 30, 155: 155 falls only after all three others (160; two make at most
        // 150). Tapped earlier it loses: with 100 (1 order), after one (3), after two (6); the 6
        // orders of the weak ones win: 10 of 16 lose. After a weak first tap the search meets each
        // set of weak floors taken once however it got there (10-20 and 20-10 lead to one state):
        // 4 states each.
        {"three weak floors, then the strong one",
         {",,SWORD_1,155", ",,SWORD_1,30", ",,SWORD_1,20", "MC,100,SWORD_1,10"}, true, "e0,e0,e0,e0", 4, 1, 0.625, true, 1.0,
         3, 16},
    };
    SolveOptions options;
    options.threads = 1;
    for (const Row& r : rows) {
        const LevelReport report = LevelSolver::Solve(OneLevel(r.rows), 1, options);
        EXPECT_EQ(report.winnable, r.winnable) << r.what;
        EXPECT_EQ(report.SolutionTokens(), r.solution) << r.what;
        EXPECT_EQ(report.firstTaps, r.firstTaps) << r.what;
        EXPECT_EQ(report.losingFirstTaps, r.losingFirstTaps) << r.what;
        EXPECT_DOUBLE_EQ(report.losingOrderShare, r.losingShare) << r.what;
        EXPECT_TRUE(report.shareExact && report.sensibleExact && report.complete) << r.what;
        EXPECT_EQ(report.greedyWins, r.greedy) << r.what;
        EXPECT_DOUBLE_EQ(report.sensibleWinRate, r.sensible) << r.what;
        EXPECT_EQ(report.sensibleFirstTaps, r.sensibleFirstTaps) << r.what;
        EXPECT_EQ(report.states, r.states) << r.what;
    }
}

// Figures of recorded campaign levels as `levels solve` reported them: waits, the hero's own
// items, orders that meet again and levels mostly lost. A search that forgot a state, merged two,
// or took a remembered one for new would move a count, a share or the solution.
TEST_F(LevelSolverTest, RecordedLevelsKeepTheirFigures) {
    struct Row {
        int level;
        const char* solution;
        int firstTaps, losingFirstTaps;
        double losingShare;  // to 4 places, as the tool prints it
        bool greedy;
        double sensible;  // to 4 places
        int sensibleFirstTaps, sensibleLosingFirstTaps;
        int64_t states;
    };
    const Row rows[] = {
        {9, "p2,e0,e0,e0,e0,e0,e0", 6, 4, 0.0738, true, 1.0, 2, 0, 6575},
        {23, "e0,e0,e0,w1.5,e0,w1.5,e0,e0,w1.5,e0", 5, 1, 0.0161, true, 1.0, 4, 0, 6270},
        {42, "p1,p2,e0,w1.5,e3,w1.5,e0,w1.5,e1,e0,e0,e0,w1.5,e0,w1.5,e0,w1.5,e2,e0,e0", 6, 4, 0.2231, true, 0.0902, 4, 2,
         3509},
        {57, "p1,p2,e1,e2,e2,e0,e0,e0,e0,e0,e0,e3,e0,e0,e0,e0,e0", 6, 4, 0.8261, false, 0.0041, 3, 1, 5019},
    };
    const auto campaign = RecordedCampaign();
    ASSERT_EQ(campaign.size(), 60u);
    std::vector<LevelData> levels;
    std::vector<int> numbers;
    for (const Row& r : rows) {
        levels.push_back(campaign[size_t(r.level - 1)]);
        numbers.push_back(r.level);
    }
    SolveOptions options;
    options.threads = 2;
    options.captiveLevels = CaptiveLevels();
    const auto reports = LevelSolver::Solve(levels, numbers, options);
    ASSERT_EQ(reports.size(), std::size(rows));
    auto four = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    for (size_t i = 0; i < reports.size(); ++i) {
        const Row& r = rows[i];
        const LevelReport& report = reports[i];
        EXPECT_EQ(report.level, r.level);
        EXPECT_TRUE(report.winnable && report.complete && report.shareExact && report.sensibleExact) << "level " << r.level;
        EXPECT_EQ(report.SolutionTokens(), r.solution) << "level " << r.level;
        EXPECT_EQ(report.firstTaps, r.firstTaps) << "level " << r.level;
        EXPECT_EQ(report.losingFirstTaps, r.losingFirstTaps) << "level " << r.level;
        EXPECT_DOUBLE_EQ(four(report.losingOrderShare), r.losingShare) << "level " << r.level;
        EXPECT_EQ(report.greedyWins, r.greedy) << "level " << r.level;
        EXPECT_DOUBLE_EQ(four(report.sensibleWinRate), r.sensible) << "level " << r.level;
        EXPECT_EQ(report.sensibleFirstTaps, r.sensibleFirstTaps) << "level " << r.level;
        EXPECT_EQ(report.sensibleLosingFirstTaps, r.sensibleLosingFirstTaps) << "level " << r.level;
        EXPECT_EQ(report.states, r.states) << "level " << r.level;
    }
}

// The reports do not depend on how many threads share the work, nor on which levels are solved
// together.
TEST_F(LevelSolverTest, ReportsAreTheSameOnAnyNumberOfThreads) {
    const auto campaign = RecordedCampaign();
    ASSERT_EQ(campaign.size(), 60u);
    const std::vector<int> numbers = {18, 21, 35, 40};
    std::vector<LevelData> levels;
    for (int n : numbers) levels.push_back(campaign[size_t(n - 1)]);
    auto json = [](const LevelReport& r) {
        return r.SolutionTokens() + " " + std::to_string(r.firstTaps) + " " + std::to_string(r.losingFirstTaps) + " " +
               std::to_string(r.losingOrderShare) + " " + std::to_string(r.greedyWins) + " " +
               std::to_string(r.sensibleWinRate) + " " + std::to_string(r.sensibleFirstTaps) + " " +
               std::to_string(r.states);
    };
    std::vector<std::string> alone;
    SolveOptions options;
    options.threads = 1;
    for (size_t i = 0; i < levels.size(); ++i) alone.push_back(json(LevelSolver::Solve(levels[i], numbers[i], options)));
    for (int threads : {1, 3}) {
        options.threads = threads;
        const auto together = LevelSolver::Solve(levels, numbers, options);
        ASSERT_EQ(together.size(), levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(json(together[i]), alone[i]) << "level " << numbers[i] << " on " << threads << " threads";
    }
}

// Past its state limit the search says so: the share of losing orders and the sensible rate come
// from sampled games, and no first tap searched more than the limit.
TEST_F(LevelSolverTest, ASearchOutOfRoomSaysItSampled) {
    const auto campaign = RecordedCampaign();
    ASSERT_EQ(campaign.size(), 60u);
    SolveOptions options;
    options.threads = 2;
    options.stateLimit = 500;
    options.samples = 300;
    const LevelReport r = LevelSolver::Solve(campaign[55], 56, options);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.shareExact);
    EXPECT_FALSE(r.sensibleExact);
    EXPECT_EQ(r.sensibleSamples, 300);
    EXPECT_GT(r.losingOrderShare, 0.0);
    EXPECT_LT(r.losingOrderShare, 1.0);
    EXPECT_LE(r.states, int64_t(r.firstTaps) * int64_t(options.stateLimit + 1));
    EXPECT_GT(r.states, int64_t(options.stateLimit));
}

// The table answers as a map from hash to value would: every key its own (0 too, and keys that
// share their low or high bits), values kept through growth.
TEST(StateTableTest, KeepsEveryKeyApartThroughGrowth) {
    solver::StateTable<int64_t> table;
    std::unordered_map<uint64_t, int64_t> reference;
    std::mt19937_64 rng(3);
    std::vector<uint64_t> keys = {0, 1, 2, 1ull << 63, (1ull << 63) | 1, ~0ull};
    for (uint64_t i = 0; i < 3000; ++i) keys.push_back(i << 40);  // alike in the low bits
    for (uint64_t i = 0; i < 3000; ++i) keys.push_back(i | (0xABCDull << 48));  // alike in the high bits
    for (int i = 0; i < 20000; ++i) keys.push_back(rng());
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint64_t k = keys[i];
        auto [value, made] = table.Insert(k);
        EXPECT_EQ(made, reference.count(k) == 0) << k;
        if (made) {
            EXPECT_EQ(*value, 0) << "a new value starts at 0";
        }
        *value += int64_t(i) + 1;
        reference[k] += int64_t(i) + 1;
        if (i % 997 == 0) {
            const uint64_t absent = rng();
            EXPECT_EQ(table.Find(absent) != nullptr, reference.count(absent) != 0);
        }
    }
    ASSERT_EQ(table.size(), reference.size());
    for (const auto& [k, v] : reference) {
        const int64_t* found = table.Find(k);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(*found, v) << k;
    }
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(keys.back()), nullptr);
}

}  // namespace

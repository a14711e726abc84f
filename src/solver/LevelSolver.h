#pragma once
// Proves levels on the battle model: whether a level can be won, its shortest winning taps,
// how many first taps already lose it, the share of tap orders that lose, and whether a greedy
// player (always the weakest beatable occupant) wins.

#include <cstdint>
#include <string>
#include <vector>

#include "level/LevelData.h"
#include "solver/BattleModel.h"

namespace solver {

struct LevelReport {
    int level = 0;
    bool winnable = false;
    std::vector<Tap> solution;      // shortest winning taps
    std::vector<bool> waitAfter;    // per tap of the solution: a wait before the next tap
    int firstTaps = 0;              // distinct first taps worth trying
    int losingFirstTaps = 0;        // first taps after which the level can no longer be won
    double losingOrderShare = 0.0;  // share of complete tap orders that lose
    bool shareExact = true;         // false: sampled (the search hit its state limit)
    bool greedyWins = false;
    int64_t states = 0;  // distinct states searched
    bool complete = true;

    int Taps() const { return int(solution.size()); }
    // simulate's token syntax, waits included: "e0,w1.5,e1,p2".
    std::string SolutionTokens() const;
};

struct SolveOptions {
    int threads = 0;                  // 0: every core
    size_t stateLimit = 4'000'000;    // per first tap; beyond it the share is sampled
    int samples = 4000;               // random orders played when sampling
    uint64_t seed = 1;
    std::vector<int> captiveLevels;   // level numbers that have a captive (the game's captive records)
};

class LevelSolver {
public:
    // numbers[i] is the level number reported for levels[i].
    static std::vector<LevelReport> Solve(const std::vector<LevelData>& levels, const std::vector<int>& numbers,
                                          const SolveOptions& options);
    static LevelReport Solve(const LevelData& level, int number, const SolveOptions& options);
    // The greedy player's game: true when it wins.
    static bool GreedyWins(const LevelData& level, bool captive = false);
    static Tap GreedyTap(const State& state);
};

}  // namespace solver

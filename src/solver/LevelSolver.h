#pragma once
// Proves levels on the battle model: whether a level can be won, its shortest winning taps,
// how many first taps already lose it, the share of tap orders that lose, whether a greedy
// player (always the weakest beatable occupant) wins, and how often a sensible player wins.
//
// The sensible player taps at random among the floors that look worth it: every floor of the
// hero's tower holding something, and every enemy floor whose first occupant is an item or shows
// a number below the hero's strength (a shield bearer shows its shield). Only when no floor looks
// worth it does it tap any legal floor. Its win rate is what a player who reads the numbers but
// does not plan ahead meets: the difficulty a level feels like.

#include <cstdint>
#include <optional>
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
    double sensibleWinRate = 0.0;   // the sensible player's chance to win
    bool sensibleExact = true;      // false: sampled (its tree passed the state limit)
    int sensibleSamples = 0;        // games played when sampled
    int sensibleFirstTaps = 0;        // first taps the sensible player chooses among
    int sensibleLosingFirstTaps = 0;  // of those, the ones after which the level can no longer be won
    std::vector<std::string> introduces;  // kinds first met on this level (filled by the sheet's tools)
    std::vector<std::string> kinds;       // every kind on this level (filled by the sheet's tools)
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
    // The floors the sensible player chooses among in this state.
    static std::vector<Tap> SensibleTaps(const State& state);
    static void SensibleTaps(const State& state, std::vector<Tap>& taps);  // into taps, reusing its storage
    struct Rate {
        double value = 0.0;
        bool exact = true;
        int samples = 0;
    };
    // The sensible player's chance to win: exact over its choices while the tree stays within
    // stateLimit distinct states, else the share of `samples` games won.
    static Rate SensibleWinRate(const LevelData& level, bool captive, size_t stateLimit, int samples, uint64_t seed);
    // Whether some order wins (a search that stops at the first win), within stateLimit states;
    // nullopt when the search ran out first.
    static std::optional<bool> Winnable(const LevelData& level, bool captive, size_t stateLimit);
    static std::optional<bool> Winnable(const State& state, size_t stateLimit);
    // The share of a winning order's taps that go to the bottom floor of a tower.
    static double BottomShare(const LevelReport& report);
    // Scales occupants' strengths, a step at a time, until the sensible player wins about
    // `target` of the time (within `tolerance`) and the level can still be won. Returns the rate
    // reached.
    static double Tune(LevelData& level, bool captive, double target, double tolerance, uint64_t seed);
    // What makes two levels the same to a player: each tower's floors (bottom first) with the
    // kinds on them, and the hero's items, strengths aside.
    static std::string ShapeKey(const LevelData& level);
    // A kind's name as designers group them: the look's number dropped ("SWORD_2" -> "SWORD").
    static std::string KindName(EntityType type);
    // The kinds standing on a level: the hero's items, then the enemy towers' occupants.
    static std::vector<std::string> KindsOf(const LevelData& level);
    // For each level, the kinds met there and on no level before it, in the order first met.
    static std::vector<std::vector<std::string>> Introductions(const std::vector<LevelData>& levels);
};

}  // namespace solver

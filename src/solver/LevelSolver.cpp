/*
 * Judges levels by playing them out: the shortest win, the share of tap orders that lose, and how
 * often a sensible or a greedy player wins. The searches go depth first over game states, remember
 * them by hash and reuse one scratch entry per depth. They give up at a state or depth limit,
 * after which random games can supply an estimate. Solve splits each level into one search per
 * first tap, runs these in a thread pool and merges the results on the calling thread. Tune uses
 * the same measures to nudge strengths towards a wanted win rate.
 */
#include "solver/LevelSolver.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <random>
#include <thread>

#include "engine/Processors.h"
#include "solver/LevelGenerator.h"
#include "solver/StateTable.h"

namespace solver {

namespace {

// What the search knows of one state: the fewest taps to a win (-1: none) and how many complete
// tap orders from here lose, out of how many.
struct Node {
    // Held as a double because the number of tap orders multiplies with depth and can pass the
    // range of an integer. Large counts are therefore approximate.
    double paths = 0;
    double losing = 0;
    int16_t dist = -1;  // within Search::kMaxDepth
    int16_t best = -1;  // an index into the state's moves
    // True while the state is on the current line, before its figures are known. Meeting it again
    // then means the taps have gone round in a loop.
    bool open = false;
};

// Leaves dist at -1, so the result counts orders but offers no win. Explore sets dist itself for a
// tap that wins at once.
Node Ended(double paths, double losing) {
    Node n;
    n.paths = paths;
    n.losing = losing;
    return n;
}

// What a search keeps for each depth of its current line: the taps tried there and the states
// they lead to. Stepping into a child reuses the storage of the last one seen at that depth
// instead of allocating a fresh state.
struct LineScratch {
    // The vectors keep what an earlier state at this depth left behind. children may be longer
    // than moves, and hashes and known hold valid entries just where results and isKnown say so.
    struct Step {
        std::vector<Tap> moves;
        std::vector<State> children;  // one per move
        std::vector<TurnResult> results;
        std::vector<uint64_t> hashes;  // of the children still playing
        std::vector<Node> known;       // what the search already knew of each child
        std::vector<uint8_t> isKnown;
    };
    // One entry for each depth from 0 to the limit. The list is not resized afterwards, so a
    // reference to a step survives the recursion into deeper ones.
    explicit LineScratch(int depth) : steps(size_t(depth) + 1) {}
    std::vector<Step> steps;
};

class Search {
public:
    explicit Search(size_t limit) : limit(limit) {}

    // Orders longer than this count as lost: no player taps that long, and the search's stack
    // stays bounded.
    static constexpr int kMaxDepth = 300;

    Node Visit(const State& s) { return Visit(s, s.Hash(), 0); }

    // Adds up the figures of the children. If one tap wins at once and another leads to 3 orders
    // of which 2 lose, this state has 4 orders, 2 of them losing, and a win in 1 tap.
    Node Visit(const State& s, uint64_t h, int depth) {
        if (const Node* seen = memo.Find(h)) {
            if (!seen->open) return *seen;
            return Ended(1, 1);  // a loop of taps wins nothing
        }
        // The state is not stored, and the search goes on with it counted as one lost order. The
        // counts are then no longer exact, but a win found elsewhere is still a real line of taps.
        if (memo.size() >= limit || depth >= kMaxDepth) {
            aborted = true;
            return Ended(1, 1);
        }
        // Must be set before any child is looked up, or a tap leading back here would recurse
        // instead of being seen as a loop.
        memo[h].open = true;
        Node n;
        LineScratch::Step& step = line.steps[size_t(depth)];
        std::vector<Tap>& moves = step.moves;
        BattleModel::Moves(s, moves);
        // Every child is played, and looked up, before the first is searched, so the lookups'
        // reads from memory overlap. Playing a tap never reads what the search remembers, and
        // what it remembers of a state never changes once found (a finished state keeps its
        // figures, an open one is on this line until after its children), so only the children
        // not found yet are looked up again when their turn comes: the search is unchanged.
        if (step.children.size() < moves.size()) step.children.resize(moves.size());
        step.results.resize(moves.size());
        step.hashes.resize(moves.size());
        step.known.resize(moves.size());
        // Cleared in full, since flags from the last state at this depth would pass off its
        // figures as those of the new children.
        step.isKnown.assign(moves.size(), 0);
        for (size_t i = 0; i < moves.size(); ++i) {
            // Play changes the state it is given, so each tap starts from its own copy.
            step.children[i] = s;
            step.results[i] = BattleModel::Play(step.children[i], moves[i]);
            if (step.results[i].outcome != Outcome::PLAYING) continue;
            step.hashes[i] = step.children[i].Hash();
            memo.Prefetch(step.hashes[i]);
        }
        for (size_t i = 0; i < moves.size(); ++i) {
            if (step.results[i].outcome != Outcome::PLAYING) continue;
            if (const Node* seen = memo.Find(step.hashes[i])) {
                step.known[i] = seen->open ? Ended(1, 1) : *seen;
                step.isKnown[i] = 1;
            }
        }
        for (size_t i = 0; i < moves.size(); ++i) {
            const TurnResult r = step.results[i];
            // A refused tap is no turn: it adds no order and cannot be the best move.
            if (r.outcome == Outcome::REFUSED) continue;
            int d = -1;
            if (r.outcome == Outcome::WON) {
                n.paths += 1;
                d = 1;
            } else if (r.outcome == Outcome::LOST) {
                n.paths += 1;
                n.losing += 1;
            } else {
                const Node sub = step.isKnown[i] ? step.known[i] : Visit(step.children[i], step.hashes[i], depth + 1);
                n.paths += sub.paths;
                n.losing += sub.losing;
                // One tap to reach the child plus its own distance. A child without a win leaves d
                // at -1 and cannot become the best.
                if (sub.dist >= 0) d = sub.dist + 1;
            }
            // The strict comparison keeps the first of several equally short wins.
            if (d >= 0 && (n.dist < 0 || d < n.dist)) {
                n.dist = int16_t(d);
                n.best = int16_t(i);
            }
        }
        if (n.paths == 0) n.paths = n.losing = 1;  // nothing left to tap: the level is lost
        // Stores the figures and closes the entry in one go, as open is false in n.
        memo[h] = n;
        return n;
    }

    // The winning taps from a state the search has solved.
    void Path(State s, std::vector<Tap>& taps, std::vector<bool>& waits) const {
        // Only an index is remembered for each state, so the moves are listed again and the tap
        // picked by position. This relies on Moves giving the same order as it did during the
        // search.
        for (int guard = 0; guard < 10000; ++guard) {
            const Node* n = memo.Find(s.Hash());
            if (!n || n->best < 0) return;
            Tap tap = BattleModel::Moves(s)[size_t(n->best)];
            TurnResult r = BattleModel::Play(s, tap);
            taps.push_back(tap);
            waits.push_back(r.needsWait);
            if (r.outcome != Outcome::PLAYING) return;
        }
    }

    size_t limit;
    bool aborted = false;
    StateTable<Node> memo;
    LineScratch line{kMaxDepth};
};

// One unit of work for the pool: level and tap go in, the rest is filled in by the one thread that
// runs Explore on it.
struct FirstTap {
    int level = 0;  // index into the levels
    Tap tap;
    Outcome outcome = Outcome::REFUSED;
    bool wait = false;
    Node node;
    std::vector<Tap> path;
    std::vector<bool> waits;
    int64_t states = 0;
    bool aborted = false;
};

// Builds its own state and its own search, so jobs share nothing they write to. A refused tap
// returns with an empty node, which Solve skips by its outcome.
void Explore(const LevelData& level, bool captive, FirstTap& job, size_t limit) {
    State s = BattleModel::Build(level, captive);
    TurnResult r = BattleModel::Play(s, job.tap);
    job.outcome = r.outcome;
    job.wait = r.needsWait;
    if (r.outcome == Outcome::WON) {
        job.node = Ended(1, 0);
        // Distances in a job count the taps after the first one, so a win on the first tap is 0.
        // Solve adds the one back.
        job.node.dist = 0;
    } else if (r.outcome == Outcome::LOST) {
        job.node = Ended(1, 1);
    }
    if (r.outcome != Outcome::PLAYING) return;
    Search search(limit);
    job.node = search.Visit(s);
    job.states = int64_t(search.memo.size());
    job.aborted = search.aborted;
    if (job.node.dist >= 0) search.Path(s, job.path, job.waits);
}

// Weighs taps, not orders, so it estimates something slightly different from the exact share. If
// one tap loses at once and another leads to 9 winning orders, the exact share is 1/10, while
// random games lose about half the time.
double SampledLosingShare(const LevelData& level, bool captive, int samples, uint64_t seed) {
    std::mt19937_64 rng(seed);
    int lost = 0;
    for (int i = 0; i < samples; ++i) {
        State s = BattleModel::Build(level, captive);
        for (int turn = 0; turn < 2000; ++turn) {
            std::vector<Tap> moves = BattleModel::Moves(s);
            if (moves.empty()) {
                ++lost;
                break;
            }
            TurnResult r = BattleModel::Play(s, moves[rng() % moves.size()]);
            if (r.outcome == Outcome::WON) break;
            if (r.outcome == Outcome::LOST) {
                ++lost;
                break;
            }
        }
    }
    return samples > 0 ? double(lost) / samples : 0.0;
}

// The sensible player's chance to win from a state, over its choices; a state met again on the
// way (a loop of taps) counts as lost.
class SensibleSearch {
public:
    explicit SensibleSearch(size_t limit) : limit(limit) {}

    // The mean over the taps that are not refused, each taken as equally likely. A win, a loss and
    // a child with a rate of 0.5 give 1.5 / 3 = 0.5.
    double Visit(const State& s, int depth = 0) {
        const uint64_t h = s.Hash();
        if (const Entry* seen = memo.Find(h)) return seen->open ? 0.0 : seen->rate;
        if (memo.size() >= limit || depth >= Search::kMaxDepth) {
            aborted = true;
            return 0.0;
        }
        memo[h].open = true;
        LineScratch::Step& step = line.steps[size_t(depth)];
        std::vector<Tap>& taps = step.moves;
        LevelSolver::SensibleTaps(s, taps);
        // One child is enough here, because each is searched to its end before the next tap
        // overwrites it. Deeper calls use the scratch of their own depth.
        if (step.children.empty()) step.children.resize(1);
        double sum = 0.0;
        int counted = 0;
        for (const Tap& t : taps) {
            State& child = step.children[0];
            child = s;
            TurnResult r = BattleModel::Play(child, t);
            if (r.outcome == Outcome::REFUSED) continue;
            ++counted;
            if (r.outcome == Outcome::WON) sum += 1.0;
            else if (r.outcome == Outcome::PLAYING) sum += Visit(child, depth + 1);
            // A partial rate is of no use to SensibleWinRate, which turns to sampling once the
            // search has given up, so the whole line unwinds at once.
            if (aborted) break;
        }
        const double rate = counted ? sum / counted : 0.0;
        memo[h] = {rate, false};
        return rate;
    }

    struct Entry {
        double rate = 0.0;
        bool open = false;
    };
    size_t limit;
    bool aborted = false;
    StateTable<Entry> memo;
    LineScratch line{Search::kMaxDepth};
};

// Calls work once for each index below count, starting them in rising order but finishing them in
// any. work runs on several threads at once, so calls may write only to places of their own.
template <class F> void RunPool(size_t count, int threads, F&& work) {
    int n = threads > 0 ? threads : engine::UsableProcessors();
    // No more threads than there are jobs, and at least one. The calling thread is one of them, so
    // the loop below starts n - 1.
    n = int(std::min<size_t>(size_t(n), std::max<size_t>(count, 1)));
    std::atomic<size_t> next{0};
    auto loop = [&] {
        for (size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i) pool.emplace_back(loop);
    loop();
    // The threads refer to locals of this function, so it must not return before they end. Joining
    // also makes their results visible to the caller.
    for (auto& t : pool) t.join();
}

}  // namespace

// Puts the wait token after a tap that needs it, but not after the last, where nothing follows.
// Three taps with a wait after the first give tap, wait, tap, tap.
std::string LevelReport::SolutionTokens() const {
    std::string out;
    for (size_t i = 0; i < solution.size(); ++i) {
        if (!out.empty()) out += ",";
        out += solution[i].Token();
        if (i + 1 < solution.size() && i < waitAfter.size() && waitAfter[i]) out += std::string(",") + kWaitToken;
    }
    return out;
}

Tap LevelSolver::GreedyTap(const State& s) {
    std::vector<Tap> moves = BattleModel::Moves(s);
    for (const Tap& t : moves)
        if (t.mine) return t;  // the hero's own items first
    const Tap* best = nullptr;
    int64_t bestStrength = 0;
    bool bestBeatable = false;
    for (const Tap& t : moves) {
        const auto& units = s.towers[size_t(s.front)].floors[size_t(t.floor)].units;
        if (units.empty()) continue;
        const Unit& u = units.front();
        // While a shield holds, its value is what the hero is measured against, not the strength
        // behind it.
        int64_t shown = u.kind == Kind::SHIELD && u.shield > 0 ? u.shield : u.strength;
        bool beatable = u.kind == Kind::BONUS || u.kind == Kind::SPELL || u.kind == Kind::PET || shown < s.hero || s.armor > 0;
        // Beatable comes before small: with a hero of 100 and no armor, an item of 120 is
        // preferred to a foe of 110. Within the same group the lower number wins, and ties keep
        // the earlier tap.
        if (!best || (beatable && !bestBeatable) || (beatable == bestBeatable && shown < bestStrength)) {
            best = &t;
            bestStrength = shown;
            bestBeatable = beatable;
        }
    }
    if (best) return *best;
    // Reached when no listed floor had a unit to judge. Without any moves the result is a default
    // Tap, so callers should check for moves first, as GreedyWins does.
    return moves.empty() ? Tap{} : moves.front();
}

std::vector<Tap> LevelSolver::SensibleTaps(const State& s) {
    std::vector<Tap> taps;
    SensibleTaps(s, taps);
    return taps;
}

void LevelSolver::SensibleTaps(const State& s, std::vector<Tap>& taps) {
    BattleModel::Moves(s, taps);
    // The floors worth it keep their order at the front; the rest stay only when none is.
    size_t kept = 0;
    for (size_t i = 0; i < taps.size(); ++i) {
        const Tap t = taps[i];
        bool worth = t.mine;  // Moves lists the hero's floors only when they hold an item
        if (!worth) {
            const auto& units = s.towers[size_t(s.front)].floors[size_t(t.floor)].units;
            if (units.empty()) continue;
            const Unit& u = units.front();
            const bool item = u.kind == Kind::BONUS || u.kind == Kind::SPELL || u.kind == Kind::PET;
            const int64_t shown = u.kind == Kind::SHIELD && u.shield > 0 ? u.shield : u.strength;
            // The hero must be strictly stronger, so 100 against 100 is not worth it. Armor plays
            // no part here, unlike in GreedyTap.
            worth = item || shown < s.hero;
        }
        // Filters in place: kept never runs ahead of i, so no tap is overwritten before it has
        // been read.
        if (worth) taps[kept++] = t;
    }
    if (kept > 0) taps.resize(kept);
    else BattleModel::Moves(s, taps);
}

// Tries the exact search first and falls back on random sensible games if it gives up. The result
// says which of the two it is, and with how many games.
LevelSolver::Rate LevelSolver::SensibleWinRate(const LevelData& level, bool captive, size_t stateLimit, int samples,
                                               uint64_t seed) {
    const State root = BattleModel::Build(level, captive);
    SensibleSearch search(stateLimit);
    const double exact = search.Visit(root);
    if (!search.aborted) return {exact, true, 0};
    // The table can be large and is not read again, so it is emptied before the games are played.
    search.memo.clear();
    std::mt19937_64 rng(seed);
    int won = 0;
    for (int i = 0; i < samples; ++i) {
        State s = root;
        // A game still undecided after this many turns is not counted as won.
        for (int turn = 0; turn < 2000; ++turn) {
            std::vector<Tap> taps = SensibleTaps(s);
            if (taps.empty()) break;
            TurnResult r = BattleModel::Play(s, taps[rng() % taps.size()]);
            if (r.outcome == Outcome::WON) {
                ++won;
                break;
            }
            if (r.outcome == Outcome::LOST) break;
        }
    }
    return {samples > 0 ? double(won) / samples : 0.0, false, samples};
}

// Drops a numeric ending, so SWORD_1 and SWORD_2 are both SWORD. A name whose last part is not all
// digits is left as it is.
std::string LevelSolver::KindName(EntityType type) {
    std::string name(ToString(type));
    const size_t cut = name.find_last_of('_');
    if (cut != std::string::npos && cut + 1 < name.size() &&
        name.find_first_not_of("0123456789", cut + 1) == std::string::npos)
        name.erase(cut);
    return name;
}

// Lists each kind once, in the order met: the hero's items, then the towers from the first on,
// each from the bottom floor up.
std::vector<std::string> LevelSolver::KindsOf(const LevelData& level) {
    std::vector<std::string> kinds;
    auto meet = [&](EntityType type) {
        if (type == EntityType::NONE) return;
        std::string kind = KindName(type);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(std::move(kind));
    };
    if (level.myTowerData.HasBonus)
        for (const auto& b : level.myTowerData.bonusData) meet(b.bonusData.type);
    for (const auto& tower : level.enemyTowerDatas)
        for (auto floor = tower.floorDatas.rbegin(); floor != tower.floorDatas.rend(); ++floor)
            for (const auto& e : floor->enemyDatas) meet(e.type);
    return kinds;
}

// A kind belongs to the first level that has it: if one level has A and B and the next has B and
// C, the second introduces just C.
std::vector<std::vector<std::string>> LevelSolver::Introductions(const std::vector<LevelData>& levels) {
    std::vector<std::vector<std::string>> out(levels.size());
    std::vector<std::string> seen;
    for (size_t i = 0; i < levels.size(); ++i)
        for (std::string& kind : KindsOf(levels[i]))
            if (std::find(seen.begin(), seen.end(), kind) == seen.end()) {
                // Copied before the move below, which would otherwise leave an emptied name in
                // seen.
                seen.push_back(kind);
                out[i].push_back(std::move(kind));
            }
    return out;
}

namespace {

// Asks only whether a win exists, so it stops at the first one and keeps no figures for the
// states.
struct WinSearch {
    explicit WinSearch(size_t limit) : limit(limit) {}
    size_t limit;
    bool aborted = false;
    StateTable<bool> seen;
    LineScratch line{Search::kMaxDepth};
    bool Visit(const State& s, int depth) {
        // A state met before is either still on this line or was searched without a win, so it
        // need not be tried again.
        if (!seen.Insert(s.Hash()).second) return false;
        if (seen.size() >= limit || depth >= Search::kMaxDepth) {
            // From here on, false means unknown. Callers must look at aborted before they read it
            // as no win.
            aborted = true;
            return false;
        }
        LineScratch::Step& step = line.steps[size_t(depth)];
        std::vector<Tap>& moves = step.moves;
        BattleModel::Moves(s, moves);
        if (step.children.empty()) step.children.resize(1);
        for (const Tap& t : moves) {
            State& child = step.children[0];
            child = s;
            TurnResult r = BattleModel::Play(child, t);
            if (r.outcome == Outcome::WON) return true;
            if (r.outcome == Outcome::PLAYING && Visit(child, depth + 1)) return true;
            if (aborted) return false;
        }
        return false;
    }
};

}  // namespace

std::optional<bool> LevelSolver::Winnable(const LevelData& level, bool captive, size_t stateLimit) {
    return Winnable(BattleModel::Build(level, captive), stateLimit);
}

// Three answers: true for a win found, false when all was searched without one, and empty when the
// search gave up first.
std::optional<bool> LevelSolver::Winnable(const State& state, size_t stateLimit) {
    WinSearch search(stateLimit);
    if (search.Visit(state, 0)) return true;
    if (search.aborted) return std::nullopt;
    return false;
}

// Counts taps on floor 0, the hero's own tower included. Taps on floors 0, 2, 0 and 1 give 0.5; a
// report without a solution gives 0.
double LevelSolver::BottomShare(const LevelReport& report) {
    if (report.solution.empty()) return 0.0;
    int bottom = 0;
    for (const Tap& t : report.solution) bottom += t.floor == 0;
    return double(bottom) / double(report.solution.size());
}

// Changes level in place and returns the rate it reached, which may still be outside the
// tolerance. The same seed serves for each measurement, so sampled rates of two drafts differ by
// the draft and not by the seed.
double LevelSolver::Tune(LevelData& level, bool captive, double target, double tolerance, uint64_t seed) {
    auto rate = [&](const LevelData& l) { return SensibleWinRate(l, captive, 300000, 2000, seed).value; };
    double now = rate(level);
    // Each step tries every occupant on its own, smaller and larger, and keeps the one change
    // that brings the rate nearest the target while the level can still be won.
    static constexpr double kFactors[] = {0.6, 0.8, 0.9, 1.1, 1.25, 1.6};
    for (int step = 0; step < 40 && std::abs(now - target) > tolerance; ++step) {
        LevelData best = level;
        double bestRate = now;
        for (size_t t = 0; t < level.enemyTowerDatas.size(); ++t)
            for (size_t f = 0; f < level.enemyTowerDatas[t].floorDatas.size(); ++f)
                for (size_t k = 0; k < level.enemyTowerDatas[t].floorDatas[f].enemyDatas.size(); ++k)
                    for (double factor : kFactors) {
                        LevelData draft = level;
                        EntityData& e = draft.enemyTowerDatas[t].floorDatas[f].enemyDatas[k];
                        const int changed = LevelGenerator::Tidy(e.strength * factor);
                        // Rounding can undo a small change: 3 * 0.9 = 2.7 goes back to 3, and
                        // measuring the same level again would be wasted.
                        if (changed == e.strength) continue;
                        e.strength = changed;
                        const double r = rate(draft);
                        // The small margin keeps rounding noise from passing as progress, and
                        // equal drafts leave the earlier one in place.
                        if (std::abs(r - target) >= std::abs(bestRate - target) - 1e-9) continue;
                        // An undecided search is turned down just like a level that cannot be won.
                        if (Winnable(draft, captive, 300000) != std::optional<bool>(true)) continue;
                        best = draft;
                        bestRate = r;
                    }
        // A draft is accepted only when its rate lies nearer the target, so an unchanged rate
        // means none was.
        if (bestRate == now) break;  // no single change helps
        level = best;
        now = bestRate;
    }
    return now;
}

// Two levels with the same kinds in the same places get the same key, whatever their strengths. An
// item and a tower of two floors give "BONUS_SWORD |[SWORD ][GOBLIN ]", bottom floor first.
std::string LevelSolver::ShapeKey(const LevelData& level) {
    std::string key;
    std::vector<const MyTowerBonusData*> items;
    for (const auto& b : level.myTowerData.bonusData) items.push_back(&b);
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->floorIndex < b->floorIndex; });
    for (auto* b : items) key += KindName(b->bonusData.type) + " ";
    for (const auto& tower : level.enemyTowerDatas) {
        key += "|";
        for (auto floor = tower.floorDatas.rbegin(); floor != tower.floorDatas.rend(); ++floor) {
            key += "[";
            for (const auto& e : floor->enemyDatas) key += KindName(e.type) + " ";
            key += "]";
        }
    }
    return key;
}

bool LevelSolver::GreedyWins(const LevelData& level, bool captive) {
    State s = BattleModel::Build(level, captive);
    for (int turn = 0; turn < 2000; ++turn) {
        if (BattleModel::Moves(s).empty()) return false;
        TurnResult r = BattleModel::Play(s, GreedyTap(s));
        if (r.outcome == Outcome::WON) return true;
        // A refused tap also ends the game, as not won.
        if (r.outcome != Outcome::PLAYING) return false;
    }
    return false;
}

// Reports come back in the order of levels. A level beyond the end of numbers is numbered by its
// position from 1 and is not treated as captive.
std::vector<LevelReport> LevelSolver::Solve(const std::vector<LevelData>& levels, const std::vector<int>& numbers,
                                            const SolveOptions& options) {
    std::vector<bool> captive(levels.size(), false);
    for (size_t i = 0; i < levels.size() && i < numbers.size(); ++i)
        captive[i] = std::find(options.captiveLevels.begin(), options.captiveLevels.end(), numbers[i]) != options.captiveLevels.end();
    std::vector<FirstTap> jobs;
    for (size_t i = 0; i < levels.size(); ++i) {
        State root = BattleModel::Build(levels[i], captive[i]);
        for (const Tap& t : BattleModel::Moves(root)) {
            FirstTap job;
            job.level = int(i);
            job.tap = t;
            jobs.push_back(std::move(job));
        }
    }
    // The largest searches first, so no core waits for a late giant; each level's greedy and
    // sensible games queue behind them in the same pool, so a core that finishes its searches
    // takes those up while another still searches.
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Takes a higher index as the sign of a larger search. The stable sort keeps the taps of one
    // level in their listed order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return jobs[a].level > jobs[b].level; });
    // Sized before the pool starts, so each thread writes to an element of its own and nothing
    // moves under it.
    std::vector<LevelReport> reports(levels.size());
    RunPool(jobs.size() + levels.size(), options.threads, [&](size_t k) {
        if (k < jobs.size()) {
            FirstTap& job = jobs[order[k]];
            Explore(levels[size_t(job.level)], captive[size_t(job.level)], job, options.stateLimit);
            return;
        }
        // Indices past the searches stand for whole levels, last first: with 10 jobs and 3 levels,
        // 10 is level 2 and 12 is level 0.
        const size_t i = levels.size() - 1 - (k - jobs.size());
        LevelReport& r = reports[i];
        r.greedyWins = GreedyWins(levels[i], captive[i]);
        // The seed depends on the level and not on the thread, so the number of threads does not
        // change the outcome.
        const Rate sensible = SensibleWinRate(levels[i], captive[i], options.stateLimit, options.samples, options.seed + 7919 * i);
        r.sensibleWinRate = sensible.value;
        r.sensibleExact = sensible.exact;
        r.sensibleSamples = sensible.samples;
    });
    // The pool has finished, so the merge below reads the jobs without locks.
    std::vector<double> paths(levels.size(), 0.0), losing(levels.size(), 0.0);
    for (size_t i = 0; i < levels.size(); ++i) reports[i].level = i < numbers.size() ? numbers[i] : int(i) + 1;
    std::vector<std::vector<Tap>> sensibleFirst(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) sensibleFirst[i] = SensibleTaps(BattleModel::Build(levels[i], captive[i]));
    for (const FirstTap& job : jobs) {
        LevelReport& r = reports[size_t(job.level)];
        if (job.outcome == Outcome::REFUSED) continue;
        const auto& sensible = sensibleFirst[size_t(job.level)];
        if (std::find(sensible.begin(), sensible.end(), job.tap) != sensible.end()) {
            ++r.sensibleFirstTaps;
            r.sensibleLosingFirstTaps += job.node.dist < 0;
        }
        ++r.firstTaps;
        // One more than the search stored, so a first tap that ends the game at once still counts
        // as a state.
        r.states += job.states + 1;
        if (job.aborted) r.complete = false;
        paths[size_t(job.level)] += job.node.paths;
        losing[size_t(job.level)] += job.node.losing;
        if (job.node.dist < 0) {
            ++r.losingFirstTaps;
            continue;
        }
        // Adds the first tap itself: a win on it has distance 0 and takes 1 tap.
        int taps = job.node.dist + 1;
        // Jobs are merged in listed order, so of equally short solutions the earliest first tap
        // stays. A search that gave up can still supply one.
        if (!r.winnable || taps < r.Taps()) {
            r.winnable = true;
            r.solution = {job.tap};
            r.waitAfter = {job.wait};
            r.solution.insert(r.solution.end(), job.path.begin(), job.path.end());
            r.waitAfter.insert(r.waitAfter.end(), job.waits.begin(), job.waits.end());
        }
    }
    std::vector<size_t> sampled;  // levels whose search ran out of room
    for (size_t i = 0; i < levels.size(); ++i) {
        LevelReport& r = reports[i];
        r.shareExact = r.complete;
        // Without any accepted first tap there are no orders to count, and the level is taken as
        // wholly lost.
        if (r.complete) r.losingOrderShare = paths[i] > 0 ? losing[i] / paths[i] : 1.0;
        else sampled.push_back(i);
    }
    RunPool(sampled.size(), options.threads, [&](size_t k) {
        const size_t i = sampled[k];
        // Seeded by the level's index, not its place in sampled, so the estimate does not shift
        // with which other levels were sampled.
        reports[i].losingOrderShare = SampledLosingShare(levels[i], captive[i], options.samples, options.seed + i);
    });
    return reports;
}

// Solve returns one report per level, so front always exists here.
LevelReport LevelSolver::Solve(const LevelData& level, int number, const SolveOptions& options) {
    return Solve(std::vector<LevelData>{level}, std::vector<int>{number}, options).front();
}

}  // namespace solver

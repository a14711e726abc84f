// A turn's timeline is what the scene plays: every value a badge shows must come from one of its
// steps. Folding a turn's steps onto what the board showed before must give exactly the board the
// rules leave behind, and over the recorded corpus exactly what the game showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "level/EditUtils.h"
#include "solver/BattleModel.h"
#include "solver/LevelGenerator.h"
#include "solver/LevelSolver.h"
#include "support/BattleCorpusFile.h"
#include "tools/ModelGeometry.h"

using solver::Beat;
using solver::BattleModel;
using solver::State;
using solver::Timeline;

namespace {

// What the player sees on the board, from the timeline alone.
struct Board {
    int32_t hero = 0, armor = 0, pet = -1;
    std::map<uint16_t, std::pair<int32_t, int32_t>> units;  // id: strength, shield
    std::vector<int> floors;                                // per tower
    bool won = false, lost = false;

    static Board Of(const State& s) {
        Board b;
        b.hero = s.hero;
        b.armor = s.armor;
        b.pet = s.hasPet ? s.pet : -1;
        for (const auto& tower : s.towers) {
            b.floors.push_back(int(tower.floors.size()));
            for (const auto& floor : tower.floors)
                for (const auto& u : floor.units) b.units[u.id] = {u.strength, u.shield};
        }
        b.won = s.won;
        b.lost = !s.alive;
        return b;
    }

    void Play(const Timeline& timeline) {
        for (const auto& e : timeline.events) {
            if (e.target == solver::kHeroId || e.target == solver::kPetId) {
                armor = e.armor;
                pet = e.pet;
            }
            if (e.target == solver::kHeroId) hero = e.shows;
            else if (e.target != solver::kPetId) {
                if (e.beat == Beat::DEATH || e.beat == Beat::ITEM_TAKEN) units.erase(e.target);
                else units[e.target] = {e.shows, e.shield};
            }
            if (e.beat == Beat::FLOOR_REMOVED) --floors.at(size_t(e.tower));
            if (e.beat == Beat::TOWER_GROWN) floors.at(size_t(e.tower)) = e.floor;
            if (e.beat == Beat::WON) won = true;
            if (e.beat == Beat::LOST) lost = true;
        }
    }

    std::string Describe() const {
        std::ostringstream out;
        out << "hero " << hero << " armour " << armor << " pet " << pet << (won ? " won" : "") << (lost ? " lost" : "")
            << " floors";
        for (int f : floors) out << " " << f;
        for (const auto& [id, v] : units) out << " #" << id << "=" << v.first << (v.second ? "/" + std::to_string(v.second) : "");
        return out.str();
    }
    bool operator==(const Board&) const = default;
};

std::string Describe(const Timeline& t) {
    std::ostringstream out;
    for (const auto& e : t.events)
        out << "\n    " << e.time << " " << solver::BeatName(e.beat) << " " << e.actor << "->" << e.target << " " << e.amount
            << " shows " << e.shows;
    return out.str();
}

bool HasCaptive(int levelNumber) {
    static const std::vector<int> levels = CaptiveLevels();
    return std::find(levels.begin(), levels.end(), levelNumber) != levels.end();
}

class BattleModelTimeline : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BattleModel::SetGeometry(MeasureGameGeometry());
        BattleModel::SetTimings(MeasureGameTimings());
    }
};

// Every turn of random orders over the campaign and random levels: the steps alone bring the
// board from before the turn to after it.
TEST_F(BattleModelTimeline, ATurnsStepsShowEveryValueItChanges) {
    std::string sheet = corpus::ReadText(corpus::kCorpusDir / "campaign.csv");
    auto levels = EditUtils::CreateLevelDatas(sheet, nullptr, nullptr);
    ASSERT_TRUE(levels);
    const size_t campaignLevels = levels->size();
    std::mt19937_64 rng(5);
    for (int i = 0; i < 200; ++i) {
        solver::LevelShape shape;
        shape.towers = 1 + int(rng() % 3);
        shape.floors = 3 + int(rng() % 4);
        shape.heroStrength = 50 + int(rng() % 400);
        shape.items = int(rng() % 3);
        levels->push_back(solver::LevelGenerator::Random(rng, shape));
    }
    int turns = 0;
    for (size_t l = 0; l < levels->size(); ++l)
        for (int order = 0; order < 6; ++order) {
            State s = BattleModel::Build((*levels)[l], l < campaignLevels && HasCaptive(int(l) + 1));
            std::string taps;
            for (int turn = 0; turn < 30 && !BattleModel::IsOver(s); ++turn) {
                auto moves = BattleModel::Moves(s);
                if (moves.empty()) break;
                solver::Tap tap = rng() % 100 < 60 ? solver::LevelSolver::GreedyTap(s) : moves[rng() % moves.size()];
                taps += tap.Token() + " ";
                Board board = Board::Of(s);
                Timeline timeline;
                solver::TurnResult r = BattleModel::Play(s, tap, &timeline);
                ASSERT_NE(r.outcome, solver::Outcome::REFUSED) << taps;
                board.Play(timeline);
                ASSERT_EQ(board, Board::Of(s)) << "level " << l + 1 << " taps " << taps << "\n  steps  " << board.Describe()
                                               << "\n  rules  " << Board::Of(s).Describe() << Describe(timeline);
                ASSERT_TRUE(std::is_sorted(timeline.events.begin(), timeline.events.end(),
                                           [](const auto& a, const auto& b) { return a.time < b.time; }));
                ++turns;
            }
        }
    EXPECT_GT(turns, 5000);
}

// Which steps a turn shows, in which order, for the kinds whose steps are easy to get wrong.
TEST_F(BattleModelTimeline, StepsComeInTheOrderTheScenePlaysThem) {
    struct Row {
        const char* what;
        const char* sheet;
        const char* tap;
        std::vector<Beat> beats;
    };
    const Row rows[] = {
        {"a kill on an enemy floor",
         "Level1,,,,\n,,,,End\nHero,Power,Tower1,Power,\n,,SWORD_1,30,\nMC,100,SWORD_1,5,\nEnd,,,,\n", "e0",
         {Beat::JUMP, Beat::BLOW, Beat::DEATH, Beat::JUMP_BACK, Beat::GAIN_PAID, Beat::FLOOR_REMOVED, Beat::TOWER_GROWN}},
        {"the last floor wins",
         "Level1,,,,\n,,,,End\nHero,Power,Tower1,Power,\nMC,100,SWORD_1,5,\nEnd,,,,\n", "e0",
         {Beat::JUMP, Beat::BLOW, Beat::DEATH, Beat::WON}},
        {"a stronger enemy strikes back",
         "Level1,,,,\n,,,,End\nHero,Power,Tower1,Power,\n,,SWORD_1,30,\nMC,10,SWORD_1,50,\nEnd,,,,\n", "e0",
         {Beat::JUMP, Beat::BLOW, Beat::BLOW, Beat::DEATH, Beat::LOST}},
        {"a shooter shoots when the hero is home",
         "Level1,,,,\n,,,,End\nHero,Power,Tower1,Power,\n,,ARCHER,5,\nMC,100,SWORD_1,5,\nEnd,,,,\n", "e0",
         {Beat::JUMP, Beat::BLOW, Beat::DEATH, Beat::JUMP_BACK, Beat::GAIN_PAID, Beat::FLOOR_REMOVED, Beat::TOWER_GROWN,
          Beat::SHOT_FIRED, Beat::SHOT_LANDED}},
    };
    for (const Row& r : rows) {
        std::string error;
        auto levels = EditUtils::CreateLevelDatas(r.sheet, nullptr, &error);
        ASSERT_TRUE(levels && !levels->empty()) << r.what << ": " << error;
        State s = BattleModel::Build(levels->front());
        Timeline timeline;
        BattleModel::Play(s, {r.tap[0] == 'p', r.tap[1] - '0'}, &timeline);
        std::vector<Beat> beats;
        for (const auto& e : timeline.events) beats.push_back(e.beat);
        EXPECT_EQ(beats, r.beats) << r.what << Describe(timeline);
    }
}

// The poison of the bees that stung the hero ticks once per turn on an enemy floor, a tenth of
// the strongest one's strength: a tie goes to the first stung; a bee below zero or fallen
// poisons no more.
TEST_F(BattleModelTimeline, ThePoisonTicksFromTheStrongestBee) {
    struct Row {
        const char* what;
        std::vector<int> bees;  // the stung bees' strengths, first stung first; below -1000: fallen
        int tick;               // -1: no tick
    };
    const Row rows[] = {
        {"the stronger of two", {40, 90}, 9},
        {"a tie goes to the first stung", {55, 50}, 5},
        {"the later one stronger", {50, 59}, 5},
        {"weak bees deal nothing", {9, 3}, 0},
        {"a bee below zero is passed over", {-1, 20}, 2},
        {"a fallen bee poisons no more", {-2000, 40}, 4},
        {"no bee stung", {}, -1},
    };
    // Two bees asleep high in the tower, a sword to clear at the bottom.
    const char* sheet =
        "Level1,,,,\n,,,,End\nHero,Power,Tower1,Power,\n,,BEE,10,\n,,BEE,10,\n,,SWORD_1,5,\n,,SWORD_1,5,\n,,SWORD_1,5,\n"
        "MC,1000,SWORD_1,5,\nEnd,,,,\n";
    std::string error;
    auto levels = EditUtils::CreateLevelDatas(sheet, nullptr, &error);
    ASSERT_TRUE(levels && !levels->empty()) << error;
    for (const Row& r : rows) {
        State s = BattleModel::Build(levels->front());
        std::vector<solver::Unit*> bees;
        for (auto& floor : s.towers[1].floors)
            for (auto& u : floor.units)
                if (u.type == EntityType::BEE) bees.push_back(&u);
        ASSERT_EQ(bees.size(), 2u);
        for (size_t i = 0; i < r.bees.size(); ++i) {
            bees[i]->strength = r.bees[i] < -1000 ? 40 : r.bees[i];
            bees[i]->alive = r.bees[i] >= -1000;
            s.stung.push_back(bees[i]->id);
        }
        Timeline timeline;
        BattleModel::Play(s, {false, 0}, &timeline);
        std::vector<int> ticks;
        for (const auto& e : timeline.events)
            if (e.beat == Beat::POISON_TICK) ticks.push_back(e.amount);
        EXPECT_EQ(ticks, r.tick < 0 ? std::vector<int>{} : std::vector<int>{r.tick}) << r.what << Describe(timeline);
    }
}

// The recorded corpus: simulate's report of the game after each whole order. Playing the same
// order on the model and folding its timelines gives what the game showed at the end.
TEST_F(BattleModelTimeline, TheStepsEndOnWhatTheGameShowedForEveryRecordedOrder) {
    std::string error;
    const std::vector<corpus::Case> cases = corpus::ReadCorpus(error);
    ASSERT_TRUE(error.empty()) << error;
    std::map<std::string, std::vector<LevelData>> sheets;
    for (const char* name : {"campaign", "random"}) {
        auto levels = EditUtils::CreateLevelDatas(corpus::ReadText(corpus::kCorpusDir / (std::string(name) + ".csv")), nullptr, nullptr);
        ASSERT_TRUE(levels) << name;
        sheets[name] = std::move(*levels);
    }
    int compared = 0, differing = 0;
    for (const corpus::Case& c : cases) {
        // An order that stops inside a visit shows a turn half played.
        if (c.taps.find('~') != std::string::npos) continue;
        const auto& levels = sheets.at(c.sheet);
        ASSERT_LE(size_t(c.level), levels.size());
        State s = BattleModel::Build(levels[size_t(c.level - 1)], HasCaptive(c.level));
        Board board = Board::Of(s);
        std::stringstream tokens(c.taps);
        std::string token;
        bool refused = false;
        while (std::getline(tokens, token, ',')) {
            if (token.empty() || token[0] == 'w') continue;
            ASSERT_TRUE(token[0] == 'p' || token[0] == 'e') << c.taps;
            Timeline timeline;
            solver::TurnResult r = BattleModel::Play(s, {token[0] == 'p', std::stoi(token.substr(1))}, &timeline);
            if (r.outcome == solver::Outcome::REFUSED) refused = true;
            board.Play(timeline);
        }
        const corpus::json& game = c.result;
        // The last level ends on the coming-soon panel instead of the win.
        const std::string outcome = game.at("outcome") == "coming_soon" ? "won" : game.at("outcome").get<std::string>();
        // The hero's number is compared while the battle goes on: a fallen hero's is hidden (the
        // blows landing during his fall count or not by the slow motion's timing). At a win the
        // report catches the hero's side before the winning turn's last steps have all landed
        // on a few orders, so a win compares only as a win.
        const bool heroShown = outcome == "playing", sideShown = outcome != "won";
        auto side = [&](int32_t hero, int32_t armor, int32_t pet) {
            if (!sideShown) return std::string("hero -");
            return "hero " + (heroShown ? std::to_string(hero) : std::string("-")) + " armour " + std::to_string(armor) +
                   " pet " + std::to_string(pet);
        };
        std::ostringstream shown;
        // A broken armour shows as 0, however far the blows went past it.
        shown << side(board.hero, std::max(board.armor, 0), board.pet) << " "
              << (board.won ? "won" : board.lost ? "lost" : "playing");
        for (size_t t = size_t(s.front); t < s.towers.size() && !board.won; ++t) {
            shown << " |";
            for (const auto& f : s.towers[t].floors) {
                shown << " [";
                for (const auto& u : f.units) shown << " " << ToString(u.type) << " " << board.units.at(u.id).first;
                shown << " ]";
            }
        }
        std::ostringstream recorded;
        const auto& hero = game.at("hero");
        recorded << side(hero.at("strength").get<int>(), hero.at("armor").get<int>(),
                         hero.at("pet").is_null() ? -1 : hero.at("pet").at("strength").get<int>())
                 << " " << outcome;
        if (outcome != "won")
            for (const auto& tower : game.at("enemyTowers")) {
                recorded << " |";
                for (const auto& f : tower.at("floors")) {
                    recorded << " [";
                    for (const auto& u : f.at("occupants"))
                        recorded << " " << u.at("type").get<std::string>() << " " << u.at("strength").get<int>();
                    recorded << " ]";
                }
            }
        ++compared;
        if (shown.str() == recorded.str() && !refused) continue;
        if (++differing <= 5)
            ADD_FAILURE() << c.sheet << " level " << c.level << " taps \"" << c.taps << "\"" << (refused ? " (a tap refused)" : "")
                          << "\n  steps " << shown.str() << "\n  game  " << recorded.str();
    }
    EXPECT_GT(compared, 1500);
    EXPECT_EQ(differing, 0) << "of " << compared << " recorded orders";
}

}  // namespace

// The battle as it plays today, kept: `simulate`'s report for thousands of tap orders (every
// winning order, the layout check's orders, and random orders over the campaign and over random
// levels) was recorded once, and every later build must report the same. A reworked turn, a
// moved rule or a retimed animation that changes what a player sees shows up here as the first
// differing field.
//
// The comparison covers what was recorded: a key added to a report later is not compared, but
// a changed value, a missing key or an array of another length fails.
//
// Re-recording (only when a change to the battle is meant, with the difference explained):
//   scripts/record-corpus.sh build-test
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/BattleCorpusFile.h"
#include "engine/PreferenceStore.h"
#include "level/EditUtils.h"
#include "solver/BattleModel.h"
#include "solver/LevelGenerator.h"
#include "solver/LevelSolver.h"
#include "support/Playback.h"
#include "tools/ModelGeometry.h"
#include "tools/SimulateTool.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int kShards = 8;
constexpr uint64_t kSeed = 1;
using namespace corpus;

// With `playback`, the model plays the order alongside and the scene is compared with it.
json Simulate(const Case& c, std::string& error, Playback* playback = nullptr) {
    SimulateOptions o;
    o.sheet = (kCorpusDir / (c.sheet + ".csv")).string();
    o.level = c.level;
    o.taps = c.taps;
    o.seed = kSeed;
    if (playback) playback->Attach(o);
    std::ostringstream out, err;
    const int code = RunSimulate(o, out, err);
    engine::Engine::Get().Reset();
    engine::PreferenceStore::Get().CloseToMemory();
    if (code != 0 && code != kExitStuck) {
        error = "simulate exited " + std::to_string(code) + ": " + err.str();
        return nullptr;
    }
    json j = json::parse(out.str(), nullptr, false);
    if (j.is_discarded()) error = "simulate's report does not parse";
    return j;
}

// Whether `actual` holds everything `recorded` holds; `where` names the first difference.
bool Covers(const json& recorded, const json& actual, const std::string& path, std::string& where) {
    if (recorded.is_object()) {
        if (!actual.is_object()) {
            where = path + ": recorded an object, now " + actual.dump();
            return false;
        }
        for (auto it = recorded.begin(); it != recorded.end(); ++it) {
            if (!actual.contains(it.key())) {
                where = path + "." + it.key() + ": missing (recorded " + it.value().dump() + ")";
                return false;
            }
            if (!Covers(it.value(), actual.at(it.key()), path + "." + it.key(), where)) return false;
        }
        return true;
    }
    if (recorded.is_array()) {
        if (!actual.is_array() || actual.size() != recorded.size()) {
            where = path + ": recorded " + recorded.dump() + ", now " + actual.dump();
            return false;
        }
        for (size_t i = 0; i < recorded.size(); ++i)
            if (!Covers(recorded[i], actual[i], path + "[" + std::to_string(i) + "]", where)) return false;
        return true;
    }
    if (recorded != actual) {
        where = path + ": recorded " + recorded.dump() + ", now " + actual.dump();
        return false;
    }
    return true;
}

// The corpus's own sheets as the model reads them.
const std::vector<LevelData>& CorpusLevels(const std::string& sheet) {
    static std::map<std::string, std::vector<LevelData>> parsed;
    auto it = parsed.find(sheet);
    if (it == parsed.end()) {
        auto levels = EditUtils::CreateLevelDatas(ReadText(kCorpusDir / (sheet + ".csv")), nullptr, nullptr);
        it = parsed.emplace(sheet, levels ? std::move(*levels) : std::vector<LevelData>{}).first;
    }
    return it->second;
}

class BattleCorpus : public ::testing::TestWithParam<int> {};

// Each order is played once: its report must hold what was recorded, and after every turn the
// scene must show what the battle model's state says (the model playing the same taps).
TEST_P(BattleCorpus, EveryRecordedOrderReportsAsRecordedAndPlaysAsTheModelSays) {
    static std::string error;
    static const std::vector<Case> cases = ReadCorpus(error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_GT(cases.size(), 1000u);
    int compared = 0, differing = 0, turns = 0, disagreeing = 0, unwaited = 0;
    for (size_t i = size_t(GetParam()); i < cases.size(); i += kShards) {
        const Case& c = cases[i];
        const std::vector<LevelData>& levels = CorpusLevels(c.sheet);
        ASSERT_LE(size_t(c.level), levels.size()) << c.sheet << " level " << c.level;
        Playback playback(levels[size_t(c.level - 1)], c.level, c.taps);
        std::string failure;
        json now = Simulate(c, failure, &playback);
        ASSERT_TRUE(failure.empty()) << c.sheet << " level " << c.level << " taps " << c.taps << ": " << failure;
        turns += playback.Compared();
        unwaited += playback.Unwaited();
        // The first few differences say what changed; the counts say how far it reaches.
        if (!playback.Failure().empty() && ++disagreeing <= 5)
            ADD_FAILURE() << c.sheet << " level " << c.level << ", the scene differs from the model " << playback.Failure();
        std::string where;
        ++compared;
        if (Covers(c.result, now, "report", where)) continue;
        if (++differing <= 5) ADD_FAILURE() << c.sheet << " level " << c.level << " taps \"" << c.taps << "\"\n  " << where;
    }
    EXPECT_GT(compared, 0);
    EXPECT_GT(turns, compared) << "turns compared with the model";
    // A few recorded winning orders tap on before a pending step lands; the random orders wait
    // wherever the model says a step is pending, so a model that wrongly asks for waits shows here.
    EXPECT_LE(unwaited, compared / 20) << "orders whose pending steps were not waited for, of " << compared;
    EXPECT_EQ(differing, 0) << "of " << compared << " recorded orders in this shard";
    EXPECT_EQ(disagreeing, 0) << "of " << compared << " recorded orders in this shard played differently by the model";
}

INSTANTIATE_TEST_SUITE_P(Shards, BattleCorpus, ::testing::Range(0, kShards));

// The comparison itself: what it must let through and what it must catch.
TEST(BattleCorpusCompare, AddedKeysPassAndEverythingRecordedIsHeld) {
    const json recorded = json::parse(R"({"hero":{"strength":10,"pet":null},"taps":[{"token":"e0","accepted":true}]})");
    struct Row {
        const char* now;
        bool covers;
    };
    const Row rows[] = {
        {R"({"hero":{"strength":10,"pet":null},"taps":[{"token":"e0","accepted":true}]})", true},
        {R"({"hero":{"strength":10,"pet":null,"worth":3},"taps":[{"token":"e0","accepted":true,"x":1}],"popups":[]})", true},
        {R"({"hero":{"strength":11,"pet":null},"taps":[{"token":"e0","accepted":true}]})", false},
        {R"({"hero":{"strength":10},"taps":[{"token":"e0","accepted":true}]})", false},
        {R"({"hero":{"strength":10,"pet":null},"taps":[{"token":"e0","accepted":false}]})", false},
        {R"({"hero":{"strength":10,"pet":null},"taps":[{"token":"e0","accepted":true},{"token":"w1","accepted":true}]})", false},
        {R"({"hero":{"strength":10.5,"pet":null},"taps":[{"token":"e0","accepted":true}]})", false},
        {R"({"hero":[],"taps":[{"token":"e0","accepted":true}]})", false},
    };
    for (const Row& r : rows) {
        std::string where;
        EXPECT_EQ(Covers(recorded, json::parse(r.now), "report", where), r.covers) << r.now << "\n  " << where;
    }
}

// ---- recording ------------------------------------------------------------------------
// Run only by scripts/record-corpus.sh (--gtest_also_run_disabled_tests).

// Mostly the greedy tap, sometimes any legal tap, so the orders reach late floors and odd states.
solver::Tap PickTap(const solver::State& s, std::mt19937_64& rng) {
    auto moves = solver::BattleModel::Moves(s);
    if (rng() % 100 < 65) return solver::LevelSolver::GreedyTap(s);
    return moves[rng() % moves.size()];
}

// A random order as simulate's tokens; every fourth one stops mid-visit on its last tap.
std::string RandomOrder(const LevelData& level, std::mt19937_64& rng) {
    solver::State s = solver::BattleModel::Build(level);
    std::string order;
    const int turns = 1 + int(rng() % 30);
    for (int t = 0; t < turns; ++t) {
        if (s.won || !s.alive || solver::BattleModel::Moves(s).empty()) break;
        solver::Tap tap = PickTap(s, rng);
        solver::TurnResult r = solver::BattleModel::Play(s, tap);
        order += (order.empty() ? "" : ",") + tap.Token();
        if (r.needsWait) order += std::string(",") + solver::kWaitToken;
    }
    if (!order.empty() && rng() % 4 == 0) {
        const size_t cut = order.rfind(',');
        std::string last = cut == std::string::npos ? order : order.substr(cut + 1);
        if (last[0] != 'w') order += "~0.3";
    }
    return order;
}

std::vector<std::string> WinningOrders(const fs::path& path, const char* key) {
    json j = json::parse(ReadText(path));
    std::vector<std::string> orders(j.at("levels").size());
    for (const auto& l : j.at("levels"))
        if (l.contains(key)) orders.at(size_t(l.at("level").get<int>() - 1)) = l.at(key).get<std::string>();
    return orders;
}

void WriteReports(std::vector<Case>& cases) {
    std::string text;
    for (Case& c : cases) {
        std::string failure;
        c.result = Simulate(c, failure);
        ASSERT_TRUE(failure.empty()) << c.sheet << " level " << c.level << " taps " << c.taps << ": " << failure;
        json line = {{"sheet", c.sheet}, {"level", c.level}, {"taps", c.taps}, {"result", c.result}};
        text += line.dump() + "\n";
    }
    const fs::path path = kCorpusDir / "reports.jsonl.gz";
    gzFile out = gzopen(path.c_str(), "wb9");
    ASSERT_NE(out, nullptr) << path;
    ASSERT_EQ(gzwrite(out, text.data(), unsigned(text.size())), int(text.size()));
    ASSERT_EQ(gzclose(out), Z_OK);
    std::printf("recorded %zu reports in %s\n", cases.size(), path.c_str());
}

// Once recorded, the corpus keeps its sheets and its tap orders: recording again replays the
// same orders and keeps what they report now (after a change to the battle that is meant).
// SS_CORPUS_FRESH=1 draws a new corpus from the shipped campaign instead.
TEST(BattleCorpusRecord, DISABLED_WriteTheCorpus) {
    solver::BattleModel::SetGeometry(MeasureGameGeometry());
    solver::BattleModel::SetTimings(MeasureGameTimings());
    fs::create_directories(kCorpusDir);
    if (!std::getenv("SS_CORPUS_FRESH") && fs::exists(kCorpusDir / "reports.jsonl.gz")) {
        std::string error;
        std::vector<Case> cases = ReadCorpus(error);
        ASSERT_TRUE(error.empty()) << error;
        WriteReports(cases);
        return;
    }
    const std::string campaign = ReadText(fs::path(SS_ASSET_DIR) / "levels" / "ExcelLevelDesign.csv");
    std::ofstream(kCorpusDir / "campaign.csv", std::ios::binary) << campaign;
    auto campaignLevels = EditUtils::CreateLevelDatas(campaign, nullptr, nullptr);
    ASSERT_TRUE(campaignLevels);

    std::mt19937_64 rng(20270102);
    std::string randomSheet;
    std::vector<LevelData> randomLevels;
    for (int i = 0; i < 400; ++i) {
        solver::LevelShape shape;
        shape.towers = 1 + int(rng() % 2);
        shape.floors = 3 + int(rng() % 3);
        shape.heroStrength = 50 + int(rng() % 400);
        shape.items = int(rng() % 3);
        randomLevels.push_back(solver::LevelGenerator::Random(rng, shape));
        randomSheet += solver::LevelGenerator::SheetBlock(randomLevels.back(), i + 1);
    }
    std::ofstream(kCorpusDir / "random.csv", std::ios::binary) << randomSheet;

    std::vector<Case> cases;
    std::set<std::string> seen;
    auto add = [&](const std::string& sheet, int level, const std::string& taps) {
        if (seen.insert(sheet + "/" + std::to_string(level) + "/" + taps).second) cases.push_back({sheet, level, taps, nullptr});
    };
    const auto solutions = WinningOrders(fs::path(SS_ASSET_DIR) / "levels" / "solutions.json", "solution");
    const auto layoutOrders = WinningOrders(fs::path(SS_TEST_DATA_DIR) / "layout" / "winning_taps.json", "taps");
    for (size_t i = 0; i < campaignLevels->size(); ++i) {
        const int level = int(i) + 1;
        add("campaign", level, "");
        if (i < solutions.size() && !solutions[i].empty()) add("campaign", level, solutions[i]);
        if (i < layoutOrders.size() && !layoutOrders[i].empty()) add("campaign", level, layoutOrders[i]);
        for (int k = 0; k < 24; ++k) add("campaign", level, RandomOrder((*campaignLevels)[i], rng));
    }
    for (size_t i = 0; i < randomLevels.size(); ++i)
        for (int k = 0; k < 4; ++k) add("random", int(i) + 1, RandomOrder(randomLevels[i], rng));

    WriteReports(cases);
}

}  // namespace

// The scene against the battle model where no other run plays: random orders over the levels as
// shipped now (the corpus keeps the campaign as it was recorded, and the winning orders take one
// path per level), and small battles whose rules hang on one moment. After every turn the scene
// must show what the model's state says. The corpus and the winning orders carry the same
// comparison over thousands of other orders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "level/EditUtils.h"
#include "solver/LevelSolver.h"
#include "support/Playback.h"
#include "tools/SimulateTool.h"

namespace {

namespace fs = std::filesystem;

// An order as a player who waits out every pending step would tap it.
std::string OrderOf(const LevelData& level, int number, const std::vector<solver::Tap>& taps) {
    solver::State model = solver::BattleModel::Build(level, Playback::HasCaptive(number));
    std::string order;
    for (const solver::Tap& t : taps) {
        if (solver::BattleModel::Play(model, t).needsWait) order += (order.empty() ? "" : ",") + t.Token() + "," + solver::kWaitToken;
        else order += (order.empty() ? "" : ",") + t.Token();
    }
    return order;
}

// Plays `order` on the scene with the model alongside; empty when they agreed at every turn.
std::string PlayBoth(const std::string& sheetPath, const LevelData& level, int number, const std::string& order, int* compared = nullptr) {
    Playback playback(level, number, order);
    SimulateOptions o;
    o.sheet = sheetPath;
    o.level = number;
    o.taps = order;
    o.seed = 1;
    playback.Attach(o);
    std::ostringstream out, err;
    const int code = RunSimulate(o, out, err);
    engine::Engine::Get().Reset();
    engine::PreferenceStore::Get().CloseToMemory();
    if (compared) *compared = playback.Compared();
    if (code != 0) return "simulate exited " + std::to_string(code) + ": " + err.str();
    return playback.Failure();
}

// Random orders over the shipped levels: mostly the greedy tap, sometimes any legal tap, so the
// games reach late floors and losing states. Sharded so ctest runs them side by side.
constexpr int kShards = 4;
constexpr int kOrdersPerLevel = 3;

class ShippedPlayback : public ::testing::TestWithParam<int> {};

TEST_P(ShippedPlayback, RandomOrdersShowTheModelsStateAfterEveryTurn) {
    const std::string sheet = SS_ASSET_DIR "/levels/ExcelLevelDesign.csv";
    std::ifstream file(sheet, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto levels = EditUtils::CreateLevelDatas(text.str(), nullptr, nullptr);
    ASSERT_TRUE(levels && !levels->empty());
    int turns = 0, differing = 0;
    for (size_t i = size_t(GetParam()); i < levels->size(); i += kShards) {
        const int number = int(i) + 1;
        for (int k = 0; k < kOrdersPerLevel; ++k) {
            std::mt19937_64 rng(1000 * i + uint64_t(k));
            solver::State s = solver::BattleModel::Build((*levels)[i], Playback::HasCaptive(number));
            std::vector<solver::Tap> taps;
            while (taps.size() < 40 && !solver::BattleModel::IsOver(s)) {
                auto moves = solver::BattleModel::Moves(s);
                if (moves.empty()) break;
                taps.push_back(rng() % 100 < 65 ? solver::LevelSolver::GreedyTap(s) : moves[rng() % moves.size()]);
                solver::BattleModel::Play(s, taps.back());
            }
            const std::string order = OrderOf((*levels)[i], number, taps);
            int compared = 0;
            const std::string failure = PlayBoth(sheet, (*levels)[i], number, order, &compared);
            turns += compared;
            if (!failure.empty() && ++differing <= 5) ADD_FAILURE() << "level " << number << " taps " << order << ": " << failure;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(turns, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, ShippedPlayback, ::testing::Range(0, kShards));

class PlaybackFixed : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    struct Case {
        const char* what;
        std::vector<std::string> rows;  // top floor first, the hero's row last
        std::vector<solver::Tap> taps;
        const char* end;  // the model's outcome after the last tap: "won", "lost", "playing"
    };

    void Play(const Case& c) {
        std::string sheet;
        for (int n = 1; n <= 3; ++n) sheet += "Level" + std::to_string(n) + ",,,,\nc0,c1,c2,c3,End\n,,,,\nMC,100,SWORD_1,5\nEnd,,,,\n";
        for (int n = 4; n <= 5; ++n) {
            sheet += "Level" + std::to_string(n) + ",,,,\nc0,c1,c2,c3,End\n,,,,\n";
            for (const auto& row : c.rows) sheet += row + "\n";
            sheet += "End,,,,\n";
        }
        auto levels = EditUtils::CreateLevelDatas(sheet, nullptr, nullptr);
        ASSERT_TRUE(levels && levels->size() == 5u) << sheet;
        const fs::path path = dir / "sheet.csv";
        std::ofstream(path, std::ios::binary) << sheet;
        for (int number : {4, 5}) {
            const LevelData& level = (*levels)[size_t(number - 1)];
            solver::State model = solver::BattleModel::Build(level, Playback::HasCaptive(number));
            for (const solver::Tap& t : c.taps)
                ASSERT_NE(solver::BattleModel::Play(model, t).outcome, solver::Outcome::REFUSED) << c.what << ": the model refuses " << t.Token();
            EXPECT_EQ(BattleView::OfModel(model).Outcome(), std::string(c.end)) << c.what << ", level " << number;
            int compared = 0;
            EXPECT_EQ(PlayBoth(path.string(), level, number, OrderOf(level, number, c.taps), &compared), "") << c.what << ", level " << number;
            // The level as built and every turn.
            EXPECT_EQ(compared, 1 + int(c.taps.size())) << c.what << ", level " << number;
        }
    }

    const fs::path dir = fs::temp_directory_path() / ("ss-playback-" + std::to_string(::getpid()));
    const solver::Tap e0{false, 0};
};

// On the captive's floor the hero lands further right, nearer the shooters: here the dragon's
// first head then lands before the priest's buff instead of after it.
TEST_F(PlaybackFixed, TheHeroLandsBesideTheCaptive) {
    ASSERT_TRUE(Playback::HasCaptive(4));
    ASSERT_FALSE(Playback::HasCaptive(5));
    const Case cases[] = {
        // Lands on floor 1 beside the captive; the dragon and the priest stand level with him.
        {"beside the captive", {",,PRIEST_1/DUAL_DRAGON_1,5/10", "MC,100,SWORD_1/SWORD_1,10/1000"}, {e0}, "playing"},
        // The first turn adds a floor below, lifting the captive to floor 2; the second landing
        // (the middle of three, floor 1) is no longer beside it.
        {"the captive's floor moves up", {",,PRIEST_1/DUAL_DRAGON_1,5/10", ",,SWORD_1/SWORD_1,5/1000", "MC,100,SWORD_1,10"}, {e0, e0}, "playing"},
    };
    for (const Case& c : cases) Play(c);
}

// The blast of the bomber that cleared the last floor lands after the tower has fallen.
TEST_F(PlaybackFixed, TheLastBombersBlast) {
    const Case cases[] = {
        {"the blast kills the hero", {"MC,100,BOMBER_1,200"}, {e0}, "lost"},
        {"the hero outlives the blast", {"MC,100,BOMBER_1,60"}, {e0}, "won"},
        {"after a kill, the blast kills the hero", {",,BOMBER_2,300", "MC,100,SWORD_1,50"}, {e0, e0}, "lost"},
    };
    for (const Case& c : cases) Play(c);
}

}  // namespace

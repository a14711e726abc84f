// Small battles whose rules hang on one moment, played on the scene and on the battle model in
// a fixed order: after every turn the scene must show what the model's state says, and the model
// must end as the case says. Each is played at level 4 (a captive stands in the hero's tower)
// and at level 5 (none, and the sheet's last level). The corpus and the winning orders carry the
// same comparison over thousands of orders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "level/EditUtils.h"
#include "support/Playback.h"
#include "tools/SimulateTool.h"

namespace {

namespace fs = std::filesystem;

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
            // The order as a player who waits out every pending step would tap it.
            solver::State model = solver::BattleModel::Build(level, Playback::HasCaptive(number));
            std::string order;
            for (const solver::Tap& t : c.taps) {
                solver::TurnResult r = solver::BattleModel::Play(model, t);
                ASSERT_NE(r.outcome, solver::Outcome::REFUSED) << c.what << ": the model refuses " << t.Token();
                order += (order.empty() ? "" : ",") + t.Token();
                if (r.needsWait) order += std::string(",") + solver::kWaitToken;
            }
            const BattleView end = BattleView::OfModel(model);
            EXPECT_EQ(end.Outcome(), std::string(c.end)) << c.what << ", level " << number;

            Playback playback(level, number, order);
            SimulateOptions o;
            o.sheet = path.string();
            o.level = number;
            o.taps = order;
            o.seed = 1;
            playback.Attach(o);
            std::ostringstream out, err;
            EXPECT_EQ(RunSimulate(o, out, err), 0) << c.what << ", level " << number << ": " << err.str();
            EXPECT_EQ(playback.Failure(), "") << c.what << ", level " << number;
            // The level as built and every turn.
            EXPECT_EQ(playback.Compared(), 1 + int(c.taps.size())) << c.what << ", level " << number;
            engine::Engine::Get().Reset();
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

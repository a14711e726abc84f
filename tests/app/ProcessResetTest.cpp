// A second game in one process plays exactly as a fresh process does: nothing a game leaves in
// process-wide state outlives Engine::Reset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "battle/CheatController.h"
#include "foundation/BuildSettings.h"
#include "tools/SimulateTool.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A loss, the rewarded video's skip to the next level, two turns there, the HUD's restart and
// a turn after it: the rewarded flow, the skin popup, the level's life and the win and loss.
constexpr const char* kTaps =
    "e1,w2,press:SKIP_LEVEL,w3,press:AD_CLOSE,press:SKIN_NEXT_LEVEL,e0,e0,press:HUD_RESTART,w3,e0";

class ProcessResetTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("ss-reset-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override {
        engine::Engine::LeaveOutResetHookForTests("");
        CheatController::commandLineSheet.clear();
        engine::Engine::Get().Reset();
        BuildSettings::SetForTests(json::object());
        fs::remove_all(root);
    }

    // A data folder of its own for each game (what one game saves is no state of the process),
    // with the ad settings that let the video play to its end.
    fs::path DataDir(const std::string& name) {
        fs::path dir = root / name;
        fs::create_directories(dir);
        std::ofstream(dir / "settings.json") << json{{"ads.loadSeconds", 0.5}, {"ads.rewardedSeconds", 2}}.dump();
        return dir;
    }

    SimulateOptions Game(const fs::path& dataDir) const {
        SimulateOptions o;
        o.sheet = engine::AssetPath("levels/ExcelLevelDesign.csv").string();
        o.level = 2;
        o.seed = 11;
        o.taps = kTaps;
        o.dataDir = dataDir.string();
        o.layout = true;
        return o;
    }

    json InProcess(const std::string& name) {
        const SimulateOptions o = Game(DataDir(name));
        BuildSettings::Load(o.dataDir);  // as the game's simulate command reads them
        std::ostringstream out, err;
        RunSimulate(o, out, err);
        return json::parse(out.str(), nullptr, false);
    }

    json FreshProcess(const std::string& name) {
        const SimulateOptions o = Game(DataDir(name));
        std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + SS_GAME_EXE +
                              " simulate --sheet '" + o.sheet + "' --level " + std::to_string(o.level) + " --seed " +
                              std::to_string(*o.seed) + " --data-dir '" + o.dataDir + "' --taps '" + o.taps + "' --layout 2>/dev/null";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
            pclose(pipe);
        }
        return json::parse(text, nullptr, false);
    }

    void DesignersGame() {
        CheatController::commandLineSheet = engine::AssetPath("levels/ExcelLevelDesign.csv");
        InProcess("designer");
        CheatController::commandLineSheet.clear();
    }

    fs::path root;
};

// The first game is a designer's (started on a local sheet, as --design-sheet does); the games
// after it are a player's, compared with the same player's game in a fresh process, the screen
// included.
TEST_F(ProcessResetTest, AGameAfterAnotherInOneProcessPlaysAsInAFreshProcess) {
    const json fresh = FreshProcess("fresh");
    ASSERT_FALSE(fresh.is_discarded());
    ASSERT_EQ(fresh["currentLevel"], 3) << "the video's skip reached the next level";
    DesignersGame();
    const json second = InProcess("second");
    const json third = InProcess("third");
    EXPECT_EQ(second, fresh) << json::diff(fresh, second).dump(1);
    EXPECT_EQ(third, fresh) << json::diff(fresh, third).dump(1);
}

// The comparison above sees a reset left out.
TEST_F(ProcessResetTest, LeavingOutAResetShowsInTheNextGame) {
    struct Case {
        const char* hook;
        const char* what;
    };
    const Case cases[] = {
        {"MainMenuScene", "design mode would stay on for the player's game"},
        {"AnalyticsLog", "the designer's events would be reported again"},
    };
    const json fresh = FreshProcess("fresh");
    for (const Case& c : cases) {
        engine::Engine::LeaveOutResetHookForTests(c.hook);
        DesignersGame();
        const json next = InProcess(std::string("next-") + c.hook);
        EXPECT_NE(next, fresh) << c.what;
    }
}

}  // namespace

/*
 * Checks how a link travels from one process to the copy already running, and what the desktop
 * entry for the scheme contains. A listener is opened on a temporary directory, HandOff or a
 * second game process sends a link to that directory, and the callback runs on the main thread
 * once frames advance. The tests must therefore keep running frames after a hand-over, or nothing
 * is delivered. One test follows a reward link further, through the game's own services to an
 * unlocked and worn skin.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/MainThread.h"
#include "engine/platform/LinkChannel.h"
#include "engine/Node.h"
#include "engine/platform/UrlOpener.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "meta/SkinHelper.h"
#include "services/DeepLinkManager.h"
#include "services/DynamicLinks.h"
#include "services/PlatformAnalyticsManager.h"
#include "support/EngineFixture.h"
#include "tools/LinkTool.h"

namespace {

class LinkChannelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("ss-link-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // The channel closes before its directory is deleted, and the engine goes last because the
    // channel delivers through its main thread.
    void TearDown() override {
        channel.Close();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    // Runs frames until a link arrives, for at most 500 rounds of one frame and a 2 ms sleep, so
    // about a second or more. The sleep gives the sending side time. A timeout returns nullopt,
    // which compares unequal to any expected link.
    std::optional<std::string> WaitForLink() {
        for (int i = 0; i < 500 && !received; ++i) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return received;
    }
    std::filesystem::path dir;
    engine::LinkChannel channel;
    // Optional, so that no delivery can be told apart from an empty link.
    std::optional<std::string> received;
};

TEST_F(LinkChannelTest, ALinkReachesTheRunningCopyOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    ASSERT_TRUE(channel.Listen(dir, [&](const std::string& link) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        received = link;
    }));
    // Masks the socket's permissions down to the group and other bits, which must all be clear.
    EXPECT_EQ(std::filesystem::status(dir / engine::LinkChannel::kSocketName).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << "only this user may hand links over";
    EXPECT_TRUE(engine::LinkChannel::HandOff(dir, "spiresiege://link/gameupdate"));
    EXPECT_EQ(WaitForLink(), "spiresiege://link/gameupdate");
}

TEST_F(LinkChannelTest, WithoutARunningCopyTheHandOffFailsAndBadLinksNeverTravel) {
    std::string error;
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, "spiresiege://link/gameupdate", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(channel.Listen(dir, [&](const std::string& link) { received = link; }));
    // A listener is open from here on, so these refusals come from the links themselves: a line
    // break, one byte over the limit, and an empty string.
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, "spiresiege://link/a\nb"));
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, std::string(engine::LinkChannel::kMaxLinkBytes + 1, 'a')));
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, ""));
    // Gives a wrongly accepted link the frames it would need to show up.
    RunFrames(3);
    EXPECT_FALSE(received);
}

TEST_F(LinkChannelTest, ASecondGameProcessWithALinkHandsItOverAndEnds) {
    ASSERT_TRUE(channel.Listen(dir, [&](const std::string& link) { received = link; }));
    // The running copy holds the data directory; the second process must never reach its lock.
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + SS_GAME_EXE +
                          " --headless --data-dir '" + dir.string() +
                          "' --link 'https://spire.example/openurl_https://example.org' >/dev/null 2>&1";
    // Blocks until the second process has ended. No frame runs here meanwhile, so the link is
    // picked up by WaitForLink afterwards.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(WaitForLink(), "https://spire.example/openurl_https://example.org");
}

TEST_F(LinkChannelTest, TheGamesHooksUnlockAndWearARewardedSkin) {
    StartLinkServices(dir, "");
    PlatformAnalyticsManager::SetServicesReady(true);
    // Reports success without starting a browser.
    engine::UrlOpener::SetSpawnerForTests([](const std::vector<std::string>&) { return true; });
    engine::Node::Create("DeepLinks")->AddComponent<DeepLinkManager>();
    RunFrames(1);
    EXPECT_TRUE(engine::LinkChannel::HandOff(dir, "https://spire.example/twittersharereward_https://share.example/p_ZORO"));
    // Waits for the link to be queued without running a frame; the single frame below then handles
    // it.
    for (int i = 0; i < 500 && engine::MainThread::Pending() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    RunFrames(1);
    // Leaving and returning to the game comes before the reward is checked, as when a player
    // visits the share page.
    engine::Engine::Get().SetApplicationPaused(true);
    engine::Engine::Get().SetApplicationPaused(false);
    SkinHelper skins;
    EXPECT_TRUE(skins.HasUnlockSkin("ZORO"));
    EXPECT_EQ(PPrefWrapper::GetString(GameConstant::PPrefKey::LastSkin), "ZORO");
    // Hooks, the ready flag and the spawner are static, so they are put back for whatever runs
    // next in this process.
    StopLinkServices();
    DeepLinkManager::SetHooks({});
    PlatformAnalyticsManager::SetServicesReady(false);
    engine::UrlOpener::SetSpawnerForTests(nullptr);
}

TEST(LinkTool, TheDesktopFileRegistersTheSchemeForThisExecutable) {
    // The path holds a space and a dollar sign on purpose: the space needs the quotes, the dollar
    // a backslash inside them, and %u must stay outside the quotes to be replaced by the link.
    std::string text = DesktopFileText("/opt/spire siege/bin/spire$iege");
    EXPECT_NE(text.find("MimeType=x-scheme-handler/spiresiege;\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/spire siege/bin/spire\\$iege\" --link %u\n"), std::string::npos);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
}

}  // namespace

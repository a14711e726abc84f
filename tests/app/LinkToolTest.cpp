/*
 * Drives the link channel between copies of the game over a Unix socket in a scratch directory,
 * and checks the text of the desktop file. The test process plays the running copy, while links
 * come from HandOff in the same process or from a second game process started through the shell.
 * The sender gets its answer without a frame being run, but the link reaches the handler only
 * through the main thread, so tests hand over first, then run frames and look at `received`. Raw
 * socket clients stand in for senders that never finish.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/DataDirLock.h"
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
    // The channel closes while its directory and the engine still exist. This also runs after
    // tests that never listened or have already closed it, so Close has to accept both.
    void TearDown() override {
        channel.Close();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    // Runs up to 500 frames with 2 ms between them, so it waits at least a second before giving up
    // with an empty result. It returns at once if `received` is already set, which is why a test
    // expecting a second link must reset it first.
    std::optional<std::string> WaitForLink() {
        for (int i = 0; i < 500 && !received; ++i) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return received;
    }
    std::filesystem::path dir;
    engine::LinkChannel channel;
    std::optional<std::string> received;
};

// A local client of the socket: connected, sending nothing yet.
int Connect(const std::filesystem::path& dir) {
    // Close-on-exec keeps these connections out of the game processes the tests start; an
    // inherited copy would hold a connection open after the test closes its own.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (dir / engine::LinkChannel::kSocketName).string();
    // The copy has no bound of its own: path and terminating zero must fit in sun_path, 108 bytes
    // on Linux.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{5, 0};  // a bound for the test only: the game's own deadline is far shorter
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Clients that hold the socket: `halfOpen` connections that never send, and one that drips a
// byte every 50 ms and never ends its line.
struct StuckClients {
    // Opens halfOpen + 1 connections, so 20 gives 21. The thread starts last because it reads
    // `drip`.
    StuckClients(const std::filesystem::path& dir, int halfOpen) {
        for (int i = 0; i < halfOpen; ++i) fds.push_back(Connect(dir));
        drip = Connect(dir);
        // MSG_NOSIGNAL turns a send to a closed peer into an error that ends the loop; without it
        // SIGPIPE would end the whole test process.
        dripper = std::thread([this] {
            while (!stop && ::send(drip, "a", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
    }
    // The order matters: shutdown makes a blocked send return, so the join can finish, and the
    // descriptor is closed only after the thread is done with it. Closed earlier, its number could
    // be reused while the thread still sends.
    ~StuckClients() {
        stop = true;
        ::shutdown(drip, SHUT_RDWR);
        dripper.join();
        ::close(drip);
        for (int fd : fds) ::close(fd);
    }
    bool AllConnected() const {
        for (int fd : fds)
            if (fd < 0) return false;
        return drip >= 0;
    }
    std::vector<int> fds;
    int drip = -1;
    std::atomic<bool> stop{false};
    std::thread dripper;
};

TEST_F(LinkChannelTest, StuckClientsHoldUpNeitherAHandOffNorTheExit) {
    ASSERT_TRUE(channel.Listen(dir, [&](const std::string& link) { received = link; }));
    auto held = engine::DataDirLock::Acquire(dir);  // a hand-off that fails ends "in use", not in a game
    ASSERT_EQ(held.status, engine::DataDirLock::Status::Locked) << held.message;
    {
        StuckClients stuck(dir, 20);
        ASSERT_TRUE(stuck.AllConnected());
        // A real second copy: it hands its link over (exit 0) while all of them hang on.
        std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + SS_GAME_EXE +
                              " --headless --data-dir '" + dir.string() +
                              "' --link 'spiresiege://link/gameupdate' >/dev/null 2>&1";
        // This blocks the main thread and no frame runs meanwhile, so exit code 0 also shows that
        // the channel answers from another thread.
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the hand-off did not get through";
        EXPECT_EQ(WaitForLink(), "spiresiege://link/gameupdate");
        // Each stuck line runs out on its own deadline and is refused.
        char answer[16] = {};
        // fds[0] is one of the silent clients. "refused" and its newline make 8 bytes; the byte
        // held back from recv keeps the text terminated for the comparison below.
        EXPECT_EQ(::recv(stuck.fds[0], answer, sizeof answer - 1, 0), 8);
        EXPECT_STREQ(answer, "refused\n");
    }
    // Without the reset, the next WaitForLink would return the first link straight away.
    received.reset();
    StuckClients stuck(dir, 20);
    ASSERT_TRUE(stuck.AllConnected());
    EXPECT_TRUE(engine::LinkChannel::HandOff(dir, "spiresiege://link/second"));
    EXPECT_EQ(WaitForLink(), "spiresiege://link/second");
    // The quit: Close must not wait for the drip or the silent ones (a generous bound, for a hang).
    auto closed = std::async(std::launch::async, [&] { channel.Close(); });
    const bool quit = closed.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    EXPECT_TRUE(quit) << "Close waited on a client";
    // The future's destructor blocks until Close returns, and it runs before that of `stuck`.
    // After a timeout the drip is therefore told to stop here, not left to a destructor that could
    // not run yet.
    if (!quit) stuck.stop = true;
}

TEST_F(LinkChannelTest, OnlyTheGamesOwnLinksAreTakenFromOutside) {
    // The game's own listener refuses another scheme from any local process.
    StartLinkServices(dir, "");
    DynamicLinks::Subscribe([&](const std::string& link) { received = link; });
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, "foo://a/openurl_https://example.org"));
    EXPECT_TRUE(engine::LinkChannel::HandOff(dir, "spiresiege://link/gameupdate"));
    EXPECT_EQ(WaitForLink(), "spiresiege://link/gameupdate");
    // The services, hooks and subscription are not part of the fixture, so they are undone by
    // hand. It also leaves no listener in the directory when the second process starts.
    StopLinkServices();
    DeepLinkManager::SetHooks({});
    DynamicLinks::ResetForTests();
    received.reset();
    // The command line refuses it before any hand-off or start.
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + SS_GAME_EXE +
                          " --headless --frames 2 --data-dir '" + dir.string() +
                          "' --link 'foo://a/openurl_https://example.org' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("only spiresiege: links"), std::string::npos) << output;
    RunFrames(3);
    EXPECT_FALSE(received);
}

TEST_F(LinkChannelTest, ALinkReachesTheRunningCopyOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    ASSERT_TRUE(channel.Listen(dir, [&](const std::string& link) {
        // The check sits inside the handler because only there is the delivering thread the
        // current one.
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        received = link;
    }));
    // Keeps only the group and other bits: mode 0600 leaves none and passes, 0755 leaves 055 and
    // fails.
    EXPECT_EQ(std::filesystem::status(dir / engine::LinkChannel::kSocketName).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << "only this user may hand links over";
    EXPECT_TRUE(engine::LinkChannel::HandOff(dir, "spiresiege://link/gameupdate"));
    EXPECT_EQ(WaitForLink(), "spiresiege://link/gameupdate");
}

TEST_F(LinkChannelTest, WithoutARunningCopyTheHandOffFailsAndBadLinksNeverTravel) {
    std::string error;
    // Nothing listens yet, so the failure must come back as a return value with a reason in
    // `error`.
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, "spiresiege://link/gameupdate", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(channel.Listen(dir, [&](const std::string& link) { received = link; }));
    // A newline ends a message on the socket, so a link containing one could arrive cut short.
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, "spiresiege://link/a\nb"));
    // One byte over the limit, the shortest link that is too long.
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, std::string(engine::LinkChannel::kMaxLinkBytes + 1, 'a')));
    EXPECT_FALSE(engine::LinkChannel::HandOff(dir, ""));
    // Gives a link that was queued in spite of the refusals the chance to reach the handler before
    // the check.
    RunFrames(3);
    EXPECT_FALSE(received);
}

TEST_F(LinkChannelTest, ASecondGameProcessWithALinkHandsItOverAndEnds) {
    ASSERT_TRUE(channel.Listen(dir, [&](const std::string& link) { received = link; }));
    // The running copy holds the data directory; the second process must never reach its lock.
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + SS_GAME_EXE +
                          " --headless --data-dir '" + dir.string() +
                          "' --link 'spiresiege://link/openurl_https://example.org' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(WaitForLink(), "spiresiege://link/openurl_https://example.org");
}

TEST_F(LinkChannelTest, TheGamesHooksUnlockAndWearARewardedSkin) {
    StartLinkServices(dir, "");
    PlatformAnalyticsManager::SetServicesReady(true);
    // The stub reports success without starting anything, so no browser opens during the test.
    engine::UrlOpener::SetSpawnerForTests([](const std::vector<std::string>&) { return true; });
    engine::Node::Create("DeepLinks")->AddComponent<DeepLinkManager>();
    RunFrames(1);
    EXPECT_TRUE(engine::LinkChannel::HandOff(dir, "spiresiege://link/twittersharereward_https://share.example/p_ZORO"));
    // Waits for the link to be queued without running frames, for about a second at most; the
    // single frame after it then delivers the link.
    for (int i = 0; i < 500 && engine::MainThread::Pending() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    RunFrames(1);
    // The skin is looked for only after a pause and a resume, as when a player leaves for the
    // share page and comes back.
    engine::Engine::Get().SetApplicationPaused(true);
    engine::Engine::Get().SetApplicationPaused(false);
    SkinHelper skins;
    EXPECT_TRUE(skins.HasUnlockSkin("ZORO"));
    EXPECT_EQ(PPrefWrapper::GetString(GameConstant::PPrefKey::LastSkin), "ZORO");
    // Hooks, the ready flag and the spawner are set through static calls and would otherwise
    // outlive this test.
    StopLinkServices();
    DeepLinkManager::SetHooks({});
    PlatformAnalyticsManager::SetServicesReady(false);
    engine::UrlOpener::SetSpawnerForTests(nullptr);
}

TEST(LinkTool, TheDesktopFileRegistersTheSchemeForThisExecutable) {
    // The path has a space, which needs the quotes around it, and a dollar sign, which is expected
    // with a backslash before it.
    std::string text = DesktopFileText("/opt/spire siege/bin/spire$iege");
    EXPECT_NE(text.find("MimeType=x-scheme-handler/spiresiege;\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/spire siege/bin/spire\\$iege\" %u\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
}

}  // namespace

/*
 * Starts the services hub in a test engine and checks, through the log and the managers' static
 * state, what it brings up. The hub starts its managers within one frame, and the platform check
 * then finishes on a worker thread, so a test that looks at readiness runs a frame and then calls
 * WaitForCheck. Readiness, the attribution flag and the build settings outlive a test, so TearDown
 * puts them back. Two tests skip the hub and call the platform manager's static functions
 * directly.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "foundation/BuildSettings.h"
#include "services/AdMediationManager.h"
#include "services/AppOpenAdManager.h"
#include "services/AttributionManager.h"
#include "services/GameConfigController.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TalvexServices.h"
#include "support/EngineFixture.h"
#include "support/HostileFiles.h"

namespace {

class TalvexServicesTest : public EngineTest {
protected:
    void TearDown() override {
        // Has to come first: a check still running could set the services ready after the next
        // line cleared them, and the following test would start with that.
        PlatformAnalyticsManager::WaitForCheck();
        PlatformAnalyticsManager::SetServicesReady(false);
        AttributionManager::isIntialized = false;
        BuildSettings::SetForTests(nlohmann::json::object());
        engine::Log::ClearSecretsForTests();
        AdMediationManager::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(TalvexServicesTest, StartsTheManagersInOrderAndBecomesReadyOnAWorkerThread) {
    BuildSettings::SetForTests({{SettingKey::AttributionApiKey, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}});
    engine::Log::Capture log;
    TalvexServices* hub = TalvexServices::Create();
    RunFrames(1);
    PlatformAnalyticsManager::WaitForCheck();
    std::vector<std::string> hubLines;
    // rfind from position 0 matches only at the start of the line, so this keeps the hub's own
    // lines. Lines of the managers, some of them from the worker thread, cannot disturb the order
    // compared below.
    for (auto& l : log.Lines())
        if (l.text.rfind("[TalvexServices] ", 0) == 0) hubLines.push_back(l.text);
    EXPECT_EQ(hubLines, (std::vector<std::string>{"[TalvexServices] Initialize AdMediationManager",
                                                  "[TalvexServices] Initialize AttributionManager",
                                                  "[TalvexServices] Initialize PlatformAnalyticsManager",
                                                  "[TalvexServices] Initialize ProductAnalyticsManager"}));
    EXPECT_TRUE(PlatformAnalyticsManager::isServicesReady());
    EXPECT_TRUE(AttributionManager::isIntialized);
    EXPECT_TRUE(log.Contains("[PlatformAnalyticsManager] InitializePushMessaging"));
    EXPECT_NE(hub->AdMediationManager(), nullptr);
    EXPECT_NE(hub->PlatformAnalyticsManager(), nullptr);
    EXPECT_NE(hub->ProductAnalyticsManager(), nullptr);
    EXPECT_NE(hub->AttributionManager(), nullptr);
    EXPECT_NE(AppOpenAdManager::Instance(), nullptr);
    EXPECT_NE(GameConfigController::Instance(), nullptr);
    EXPECT_TRUE(hub->GetNode()->IsPersistent());
}

TEST_F(TalvexServicesTest, ASecondHubRemovesItself) {
    TalvexServices* first = TalvexServices::Create();
    RunFrames(1);
    auto* second = engine::Node::Create("TalvexServices")->AddComponent<TalvexServices>();
    // The reference turns empty once the component is gone, while the plain pointer would dangle
    // after the next frame.
    engine::Ref<TalvexServices> secondRef(second);
    RunFrames(1);
    EXPECT_EQ(TalvexServices::Instance(), first);
    EXPECT_FALSE(secondRef);
}

TEST_F(TalvexServicesTest, AFailedDependencyCheckLogsItsStatusAndStaysNotReady) {
    // The setting decides the outcome of the check, and its text is what the log must show once.
    BuildSettings::SetForTests({{SettingKey::PlatformServicesStatus, "UnavailableUpdating"}});
    engine::Log::Capture log;
    TalvexServices::Create();
    RunFrames(1);
    PlatformAnalyticsManager::WaitForCheck();
    EXPECT_FALSE(PlatformAnalyticsManager::isServicesReady());
    EXPECT_EQ(log.Count("UnavailableUpdating"), 1u);
    // Push messaging starts only after a check that succeeded, so its line must be missing here.
    EXPECT_FALSE(log.Contains("InitializePushMessaging"));
}

// A data directory the game cannot write (read-only media) costs the queue files, not the
// services: remote configuration and links still start.
TEST_F(TalvexServicesTest, AReadOnlyDataDirectoryStillReachesServicesReady) {
    auto dir = std::filesystem::temp_directory_path() / ("ss-readonly-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0555);
    // Mode 0555 does not hold back root, so the check runs as another user to meet a directory it
    // really cannot write. The lambda gives 0 for available and 1 for any other status.
    int code = hostile::AsAnotherUser([&] {
        return PlatformAnalyticsManager::CheckDependencies("", dir) == PlatformAnalyticsManager::kAvailable ? 0 : 1;
    });
    std::filesystem::remove_all(dir);
    EXPECT_EQ(code, 0) << "the dependency check refused a read-only data directory";
}

TEST_F(TalvexServicesTest, AttributionWithoutAKeyStaysOffAndRetriesOnResume) {
    TalvexServices::Create();
    RunFrames(1);
    EXPECT_FALSE(AttributionManager::isIntialized);
    // A key that appears later is not noticed by itself. The flag stays false through the pause
    // and turns true within the resume call, with no frame run in between.
    BuildSettings::SetForTests({{SettingKey::AttributionApiKey, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}});
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_FALSE(AttributionManager::isIntialized) << "pausing does not connect";
    engine::Engine::Get().SetApplicationPaused(false);
    EXPECT_TRUE(AttributionManager::isIntialized);
}

TEST_F(TalvexServicesTest, PushMessagesOnlyLogTheirSender) {
    engine::Log::Capture log;
    // The callbacks are called directly, without a hub or a finished check. The token must not
    // appear in the log, while the sender of a message must.
    PlatformAnalyticsManager::OnTokenReceived("secret-token-123");
    PlatformAnalyticsManager::OnMessageReceived("news@spire");
    EXPECT_FALSE(log.Contains("secret-token-123"));
    EXPECT_TRUE(log.Contains("[PlatformAnalyticsManager] OnMessageReceived -> Received a new message from: news@spire"));
}

}  // namespace

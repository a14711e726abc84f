#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "foundation/BuildSettings.h"
#include "presentation/AdScreens.h"
#include "services/AdMediationManager.h"
#include "services/AppOpenAdManager.h"
#include "services/LocalAdMediation.h"
#include "services/LocalAdScreens.h"
#include "services/LocalMobileAds.h"
#include "support/EngineFixture.h"

namespace {

// The whole rewarded path on the game's own provider and panel: manager → SDK → panel.
class AdScreensTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AdScreens::Install();
        // Loading takes 0.1 s and the video 2 s; the 0.3 s run below therefore covers the load,
        // and the tests count their waits against the 2 s.
        BuildSettings::SetForTests({{SettingKey::AdsLoadSeconds, 0.1}, {SettingKey::RewardedVideoSeconds, 2}});
        AdMediationManager::Reset();
        auto* m = engine::Node::Create("Services")->AddComponent<AdMediationManager>();
        m->AndroidRewardedAdId = "unit";
        RunFrames(1);
        AdMediationManager::Initialize();
        RunFor(0.3f);
        ASSERT_TRUE(AdMediationManager::Sdk().IsRewardedAdReady("unit"));
    }
    void TearDown() override {
        // The screen hooks, SDK and settings are static and outlive the engine, so each is put
        // back here.
        LocalAdScreens::SetRewardedScreen(nullptr);
        LocalAdScreens::SetAppOpenScreen(nullptr);
        AdMediationManager::Reset();
        AppOpenAdManager::SetSdk(nullptr);
        BuildSettings::SetForTests(nlohmann::json::object());
        EngineTest::TearDown();
    }
    void Show() {
        AdMediationManager::ShowRewardedAd(nullptr, [this] { events.push_back("succeeded"); },
                                           [this] { events.push_back("failed"); }, [this] { events.push_back("closed"); });
    }
    static RewardedVideoPanel* Panel() { return engine::Scene::Current().FindComponent<RewardedVideoPanel>(); }
    std::vector<std::string> events;
};

TEST_F(AdScreensTest, ThePanelCountsDownAndRewardsBeforeItIsClosed) {
    Show();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->GetNode()->IsPersistent()) << "a scene load must not swallow its callbacks";
    // 1 s of a 2 s video earns nothing yet; the further 1.1 s brings the total to 2.1 s and the
    // reward, while "closed" still waits for the press.
    RunFor(1.f);
    EXPECT_TRUE(events.empty());
    RunFor(1.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"succeeded"}));
    Panel()->Close();
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"succeeded", "closed"}));
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(AdScreensTest, ClosingBeforeTheEndBringsClosedAlone) {
    Show();
    RunFor(0.5f);
    Panel()->Close();
    // The panel may already be gone after the first press, hence the null check before pressing
    // again.
    Panel() ? Panel()->Close() : void();  // a second press does nothing
    // Runs past the full 2 s, so a reward from a countdown that was still going would show up in
    // `events`.
    RunFor(3.f);
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
}

TEST_F(AdScreensTest, TheSplashIsShownUntilItsButtonClosesIt) {
    AppOpenAdManager::SetSdk(std::make_unique<LocalMobileAds>());
    auto* aoa = engine::Node::Create("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
    aoa->AD_UNIT_ID = {"splash"};
    aoa->LoadAd(nullptr);
    RunFor(0.3f);
    aoa->ShowAdIfAvailable();
    auto* splash = engine::Scene::Current().FindComponent<AppOpenSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(aoa->IsShowingAd());
    RunFor(10.f);
    EXPECT_TRUE(aoa->IsShowingAd()) << "a splash waits for the player";
    splash->Close();
    // Checked without running a frame: Close must end the showing state and use up the ad before
    // it returns.
    EXPECT_FALSE(aoa->IsShowingAd());
    EXPECT_FALSE(aoa->ad);
}

}  // namespace

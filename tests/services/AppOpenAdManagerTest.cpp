/*
 * Checks how AppOpenAdManager loads, keeps, shows and replaces an app-open ad, using a scripted
 * SDK that answers only when told to. A typical test starts a load, calls Succeed or Fail, runs a
 * frame so the manager can take up the answer, then raises the ad's events by hand. The wall clock
 * is pinned, which makes load times and the age limit exact, while waits in game time move with
 * the frames. The SDK, the clock and the build settings are static state, so each test sets them
 * up and puts them back.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "foundation/BuildSettings.h"
#include "foundation/Utils.h"
#include "services/AppOpenAdManager.h"
#include "services/LocalMobileAds.h"
#include "support/EngineFixture.h"

namespace {

// Show only counts. It raises no events, so a test must call the OnAd functions itself to have the
// ad opened or closed.
class ScriptedAd : public AppOpenAd {
public:
    void Show() override { ++shows; }
    int shows = 0;
};

// Answers each load when the test says so.
class ScriptedMobileAds : public MobileAdsSdk {
public:
    void Initialize(std::function<void()> done) override { done(); }
    // One callback is held at a time and a second load would overwrite it; the length of units
    // tells how many loads were started.
    void LoadAppOpenAd(const std::string& unit, Orientation o, const AdRequest&, LoadCallback done) override {
        units.push_back(unit);
        portrait = o == Orientation::Portrait;
        pending = std::move(done);
    }
    std::shared_ptr<ScriptedAd> Succeed() {
        auto ad = std::make_shared<ScriptedAd>();
        // The callback is taken out before it runs, since it may start another load that fills
        // pending again; clearing it afterwards would lose that one. A load must be waiting,
        // because calling an empty std::function throws.
        auto done = std::move(pending);
        pending = nullptr;
        done(ad, "");
        return ad;
    }
    void Fail(const std::string& why) {
        auto done = std::move(pending);
        pending = nullptr;
        done(nullptr, why);
    }
    std::vector<std::string> units;
    LoadCallback pending;
    bool portrait = false;
};

constexpr int64_t kNoon = 1767268800;  // 2026-01-01 12:00 UTC

class AppOpenAdManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Utils::SetClockForTests(kNoon);
        auto owned = std::make_unique<ScriptedMobileAds>();
        // Only borrowed: the manager's static slot owns the SDK, so this pointer is dead once
        // SetSdk is called again.
        sdk = owned.get();
        AppOpenAdManager::SetSdk(std::move(owned));
        BuildSettings::SetForTests({{SettingKey::AppOpenAdUnitIds, {"first-unit", "second-unit"}}});
        manager = engine::Node::Create("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
    }
    void TearDown() override {
        AppOpenAdManager::SetSdk(nullptr);
        BuildSettings::SetForTests(nlohmann::json::object());
        // Unit ids are masked in the log, and the masks would otherwise stay in force for later
        // tests.
        engine::Log::ClearSecretsForTests();
        Utils::SetClockForTests(std::nullopt);
        EngineTest::TearDown();
    }
    // Needs a manager without a fresh ad or a running load; otherwise LoadAd does nothing and
    // Succeed has no callback to answer.
    std::shared_ptr<ScriptedAd> LoadOne(int* callbacks = nullptr) {
        manager->LoadAd([callbacks] {
            if (callbacks) ++*callbacks;
        });
        auto ad = sdk->Succeed();
        RunFrames(1);
        return ad;
    }
    ScriptedMobileAds* sdk = nullptr;
    AppOpenAdManager* manager = nullptr;
};

TEST_F(AppOpenAdManagerTest, UnitsAreTriedInOrderUntilOneLoads) {
    engine::Log::Capture log;
    int callbacks = 0;
    manager->LoadAd([&] { ++callbacks; });
    EXPECT_FALSE(manager->loadAOARoutineCompleted);
    sdk->Fail("No fill.");
    // In this frame the manager moves on to the second unit, which gives Succeed a callback to
    // answer.
    RunFrames(1);
    auto ad = sdk->Succeed();
    RunFrames(1);
    EXPECT_EQ(sdk->units, (std::vector<std::string>{"first-unit", "second-unit"}));
    EXPECT_TRUE(sdk->portrait);
    EXPECT_EQ(manager->ad, ad);
    EXPECT_EQ(manager->loadTime, kNoon);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(manager->loadAOARoutineCompleted);
    EXPECT_TRUE(log.Contains("Load AOA with index 0, id ***"));
    EXPECT_TRUE(log.Contains("Failed to load the ad. (reason: No fill.)"));
    EXPECT_TRUE(log.Contains("Load AOA with index 1, id *** success"));
    EXPECT_FALSE(log.Contains("first-unit")) << "unit identifiers are settings and stay out of the log";
}

TEST_F(AppOpenAdManagerTest, EveryUnitFailingShowsNothingAndNeverCallsBack) {
    int callbacks = 0;
    manager->LoadAd([&] { ++callbacks; });
    sdk->Fail("a");
    RunFrames(1);
    sdk->Fail("b");
    RunFrames(2);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(manager->ad);
    // The flag means the attempt has ended, not that it worked.
    EXPECT_TRUE(manager->loadAOARoutineCompleted);
    EXPECT_EQ(sdk->units.size(), 2u);
}

TEST_F(AppOpenAdManagerTest, LoadAdWithAFreshAdOrARunningLoadDoesNothing) {
    int first = 0, second = 0;
    manager->LoadAd([&] { ++first; });
    manager->LoadAd([&] { ++second; });  // a load runs
    EXPECT_EQ(sdk->units.size(), 1u);
    sdk->Succeed();
    RunFrames(1);
    manager->LoadAd([&] { ++second; });  // an ad is held and fresh
    RunFrames(2);
    EXPECT_EQ(sdk->units.size(), 1u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(AppOpenAdManagerTest, ShowingNeedsAFreshAdNotShowingNotBlockedAndAllowed) {
    struct Case {
        const char* what;
        bool blockShow, allowAOA, showing;
        int64_t ageSeconds;
        int shows;
    };
    // The first row passes, and the others each change one thing. The age limit is exclusive:
    // 14399 seconds still shows, 14400 does not.
    const Case cases[] = {
        {"fresh and free", false, true, false, 0, 1},
        {"just under four hours", false, true, false, 4 * 3600 - 1, 1},
        {"blocked", true, true, false, 0, 0},
        {"not allowed", false, false, false, 0, 0},
        {"already showing", false, true, true, 0, 0},
        {"four hours old", false, true, false, 4 * 3600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the last row's ad and turns the clock back, or LoadOne would find an ad held and
        // start no load.
        manager->ad = nullptr;
        Utils::SetClockForTests(kNoon);
        auto ad = LoadOne();
        size_t loads = sdk->units.size();
        // Set after loading, so LoadOne runs with the values of the row before. Loading goes ahead
        // even when showing was blocked or not allowed.
        manager->blockShow = c.blockShow;
        manager->allowAOA = c.allowAOA;
        manager->SetIsShowingAd(c.showing);
        Utils::SetClockForTests(kNoon + c.ageSeconds);
        manager->ShowAdIfAvailable();
        EXPECT_EQ(ad->shows, c.shows);
        EXPECT_EQ(sdk->units.size(), loads) << "a held ad is never replaced, so nothing loads";
        manager->SetIsShowingAd(false);
    }
}

TEST_F(AppOpenAdManagerTest, WithoutAnAdShowStartsALoadWithoutCallback) {
    manager->ShowAdIfAvailable();
    EXPECT_EQ(sdk->units.size(), 1u);
    EXPECT_FALSE(manager->loadAOARoutineCompleted);
}

TEST_F(AppOpenAdManagerTest, PresentedDismissedAndFailedEvents) {
    engine::Log::Capture log;
    auto ad = LoadOne();
    manager->ShowAdIfAvailable();
    ASSERT_EQ(ad->shows, 1);
    ad->OnAdFullScreenContentOpened();
    EXPECT_TRUE(manager->IsShowingAd());
    ad->OnAdImpressionRecorded();
    ad->OnAdPaid("EUR", 12);
    // The test's own pointer keeps the ad alive while the manager lets go of it inside this call.
    ad->OnAdFullScreenContentClosed();
    EXPECT_FALSE(manager->ad);
    EXPECT_FALSE(manager->IsShowingAd());
    EXPECT_EQ(sdk->units.size(), 2u) << "dismissing starts a new load at once";
    EXPECT_TRUE(log.Contains("Closed app open ad"));
    EXPECT_TRUE(log.Contains("Recorded ad impression"));
    EXPECT_TRUE(log.Contains("Received paid event. (currency: EUR, value: 12"));

    // Answers the load that closing the first ad began. A failed presentation then starts the
    // third in the same way.
    auto next = sdk->Succeed();
    RunFrames(1);
    manager->ShowAdIfAvailable();
    next->OnAdFullScreenContentFailed("gone");
    EXPECT_FALSE(manager->ad);
    EXPECT_TRUE(log.Contains("Failed to present the ad (reason: gone)"));
    EXPECT_EQ(sdk->units.size(), 3u);
}

TEST_F(AppOpenAdManagerTest, AllowingAgainWaitsTwoSecondsOfGameTime) {
    manager->AllowAOA(false);
    EXPECT_FALSE(manager->allowAOA);
    manager->AllowAOA(true);
    // 1.9 s falls short of the two seconds and 0.2 s more passes them. The pinned clock never
    // moves here, so the wait cannot depend on it.
    RunFor(1.9f);
    EXPECT_FALSE(manager->allowAOA);
    RunFor(0.2f);
    EXPECT_TRUE(manager->allowAOA);
    manager->AllowAOA(false);
    EXPECT_FALSE(manager->allowAOA) << "false applies at once";
}

TEST_F(AppOpenAdManagerTest, ALoadAnsweredAfterTheManagerIsGoneIsIgnored) {
    int callbacks = 0;
    manager->LoadAd([&] { ++callbacks; });
    engine::Node::Destroy(manager->GetNode());
    // Gives the destruction a frame to finish before the answer arrives. The SDK outlives the
    // manager and still holds its callback.
    RunFrames(1);
    sdk->Succeed();  // must not touch the freed manager
    RunFrames(1);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(AppOpenAdManagerTest, TheLocalProviderShowsItsSplashAndCloses) {
    // This destroys the scripted SDK, so sdk must not be used in the rest of the test.
    AppOpenAdManager::SetSdk(std::make_unique<LocalMobileAds>());
    BuildSettings::SetForTests({{SettingKey::AppOpenAdUnitIds, {"splash"}}, {SettingKey::AdsLoadSeconds, 0.2}});
    int loaded = 0;
    manager->LoadAd([&] { ++loaded; });
    RunFor(0.4f);
    ASSERT_EQ(loaded, 1);
    // Holding the old ad keeps its address from being reused, so the comparison at the end really
    // tells two ads apart.
    auto first = manager->ad;
    manager->ShowAdIfAvailable();
    EXPECT_TRUE(manager->IsShowingAd());
    // Long enough for the splash to close, yet short enough that the 0.2 s load of the next ad has
    // not finished when ad is checked.
    RunFor(3.1f);
    EXPECT_FALSE(manager->IsShowingAd());
    EXPECT_FALSE(manager->ad) << "the closed splash is let go";
    RunFor(0.3f);
    EXPECT_TRUE(manager->ad && manager->ad != first) << "and the next one loads";
}

}  // namespace

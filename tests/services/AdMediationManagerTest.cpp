/*
 * Checks rewarded ads at two levels: the manager against a scripted SDK, then the local provider
 * that takes its behaviour from build settings. In the manager tests the SDK events come when a
 * test calls Load, FailLoad or Raise; the manager's handlers run inside that call, and the actions
 * given to ShowRewardedAd count in a Calls. The manager keeps its SDK, actions and retry count in
 * static state, so the fixture resets it before and after a test and installs the SDK before
 * Initialize. Retry waits and the provider's loads pass on engine time, which the tests move by
 * running frames.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "foundation/BuildSettings.h"
#include "services/AdMediationManager.h"
#include "services/AdMediationSdk.h"
#include "services/LocalAdMediation.h"
#include "support/EngineFixture.h"

namespace {

// Raises the SDK events when the test says so and notes when loads were asked for.
class ScriptedSdk : public AdMediationSdk {
public:
    void SetSdkKey(const std::string& k) override { key = k; }
    void AddInitializedHandler(std::function<void()> h) override { initialized.push_back(std::move(h)); }
    // The handlers run inside this call, not on a later frame, so the first load is already
    // recorded when the fixture's Initialize returns.
    void InitializeSdk() override {
        for (auto& h : initialized) h();
    }
    // Subscriptions pile up instead of replacing one another, so a manager that subscribed twice
    // would be counted here and would hear each event twice.
    void SubscribeRewardedEvents(RewardedEvents e) override { subscribers.push_back(std::move(e)); }
    void LoadRewardedAd(const std::string& unit) override {
        loadTimes.push_back(engine::Time::time);
        lastUnit = unit;
    }
    bool IsRewardedAdReady(const std::string&) const override { return ready; }
    // Showing uses up the loaded ad and raises no event; a test plays the rest of the video
    // through Raise.
    void ShowRewardedAd(const std::string&) override {
        ready = false;
        ++shows;
    }
    template <class F> void Raise(F f) {
        for (auto& s : subscribers) f(s);
    }
    void FailLoad() { Raise([](RewardedEvents& e) { e.loadFailed("unit", "NO_FILL"); }); }
    void Load() {
        ready = true;
        Raise([](RewardedEvents& e) { e.loaded("unit"); });
    }

    std::string key, lastUnit;
    std::vector<std::function<void()>> initialized;
    std::vector<RewardedEvents> subscribers;
    std::vector<double> loadTimes;
    bool ready = false;
    int shows = 0;
};

class AdMediationManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AdMediationManager::Reset();
        auto owned = std::make_unique<ScriptedSdk>();
        sdk = owned.get();
        AdMediationManager::SetSdk(std::move(owned));
        auto* node = engine::Node::Create("Services");
        manager = node->AddComponent<AdMediationManager>();
        manager->SDKKey = "key-1";
        manager->AndroidRewardedAdId = "rewarded-unit";
        RunFrames(1);
        AdMediationManager::Initialize();
    }
    void TearDown() override {
        AdMediationManager::Reset();
        EngineTest::TearDown();
    }
    struct Calls {
        int shown = 0, succeeded = 0, failed = 0, closed = 0;
    };
    // The actions hold c by reference, and the manager stores those not yet run, so c has to
    // outlive the events raised for its request.
    void Show(Calls& c) {
        AdMediationManager::ShowRewardedAd([&] { ++c.shown; }, [&] { ++c.succeeded; }, [&] { ++c.failed; },
                                           [&] { ++c.closed; });
    }
    ScriptedSdk* sdk = nullptr;
    AdMediationManager* manager = nullptr;
};

TEST_F(AdMediationManagerTest, InitializingSetsTheKeyAndLoadsTheUnitOnce) {
    EXPECT_EQ(sdk->key, "key-1");
    EXPECT_EQ(AdMediationManager::RewardedAdId, "rewarded-unit");
    EXPECT_EQ(sdk->lastUnit, "rewarded-unit");
    AdMediationManager::Initialize();  // a second battle scene
    EXPECT_EQ(sdk->subscribers.size(), 1u);
    EXPECT_EQ(sdk->initialized.size(), 1u);
    sdk->Load();
    Calls c;
    Show(c);
    sdk->Raise([](auto& e) { e.receivedReward("unit"); });
    EXPECT_EQ(c.succeeded, 1) << "a handler subscribed twice would reward twice";
}

TEST_F(AdMediationManagerTest, FailedLoadsBackOffTwoFourEightSixteenAndASuccessResets) {
    // The load made in SetUp is dropped, so the list holds retries: four after the loop and a
    // fifth after the last failure.
    sdk->loadTimes.clear();
    double start = engine::Time::time;
    for (int i = 0; i < 4; ++i) {
        double failedAt = engine::Time::time;
        sdk->FailLoad();
        size_t before = sdk->loadTimes.size();
        engine::Engine::Get().RunUntil([&] { return sdk->loadTimes.size() > before; }, 40.f);
        ASSERT_EQ(sdk->loadTimes.size(), before + 1);
        // The failure with i = 0 waits 1 << 1 = 2 s and the one with i = 3 waits 1 << 4 = 16 s;
        // the tolerance lets the retry fall on a frame after the exact moment.
        EXPECT_NEAR(sdk->loadTimes.back() - failedAt, double(1 << (i + 1)), 0.05) << "after failure " << i + 1;
    }
    EXPECT_EQ(AdMediationManager::RewardedAd_RetryAttempt, 4);
    sdk->Load();
    EXPECT_EQ(AdMediationManager::RewardedAd_RetryAttempt, 0);
    double failedAt = engine::Time::time;
    sdk->FailLoad();
    engine::Engine::Get().RunUntil([&] { return sdk->loadTimes.size() == 5; }, 10.f);
    EXPECT_NEAR(sdk->loadTimes.back() - failedAt, 2.0, 0.05);
    EXPECT_GT(engine::Time::time, start);
}

TEST_F(AdMediationManagerTest, TheWaitStopsGrowingAtSixtyFourSeconds) {
    // The delay is 2 to the power of the attempt, up to 64: attempt 6 gives 64, and attempt 7
    // would give 128 without the cap. A first failure has already raised the count to 1, which is
    // why it waits 2 s and not 1.
    const float expected[] = {1, 2, 4, 8, 16, 32, 64, 64, 64};
    for (int attempt = 0; attempt < 9; ++attempt)
        EXPECT_EQ(AdMediationManager::RetryDelaySeconds(attempt), expected[attempt]) << attempt;
}

TEST_F(AdMediationManagerTest, NothingReadyRunsOnlyFailedOnceAndKeepsTheOtherActions) {
    engine::Log::Capture log;
    Calls c;
    // SetUp asked for a load but no loaded event came, so ready is still false and the request
    // ends here.
    Show(c);
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(c.shown + c.succeeded + c.closed, 0);
    EXPECT_EQ(sdk->shows, 0);
    EXPECT_EQ(log.Count("[AdMediationManager] Rewarded Ad is not ready yet."), 1u);
    EXPECT_FALSE(AdMediationManager::OnRewardedAdFailed);
    EXPECT_TRUE(AdMediationManager::OnRewardedAdSucceeded);
    EXPECT_TRUE(AdMediationManager::OnRewardAdClosed);
    EXPECT_TRUE(AdMediationManager::OnRewardedAdShown);
    sdk->Raise([](auto& e) { e.displayFailed("unit", "x"); });
    EXPECT_EQ(c.failed, 1) << "the failed slot was cleared";
}

TEST_F(AdMediationManagerTest, EventsRunTheirOwnActionOnce) {
    struct Case {
        const char* what;
        std::vector<const char*> events;
        Calls expected;
    };
    // Expected counts are in the order shown, succeeded, failed, closed. Closing early gives {1,
    // 0, 0, 1}: closed still runs but no reward is paid. Repeated events give the same counts as
    // single ones, because an action is cleared when it runs.
    const Case cases[] = {
        {"watched to the end", {"displayed", "reward", "hidden"}, {1, 1, 0, 1}},
        {"closed before the reward", {"displayed", "hidden"}, {1, 0, 0, 1}},
        {"display failed", {"displayFailed"}, {0, 0, 1, 0}},
        {"events repeated", {"displayed", "displayed", "reward", "reward", "hidden", "hidden"}, {1, 1, 0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sdk->Load();
        Calls c;
        // An earlier case can leave actions that never ran, such as failed after a full watch.
        // They point to a Calls that is gone, so this request has to replace them.
        Show(c);
        EXPECT_EQ(sdk->shows, 1);
        sdk->shows = 0;
        size_t loads = sdk->loadTimes.size();
        for (const char* ev : k.events) {
            std::string e = ev;
            sdk->Raise([&](AdMediationSdk::RewardedEvents& s) {
                if (e == "displayed") s.displayed("unit");
                if (e == "reward") s.receivedReward("unit");
                if (e == "hidden") s.hidden("unit");
                if (e == "displayFailed") s.displayFailed("unit", "x");
            });
        }
        EXPECT_EQ(c.shown, k.expected.shown);
        EXPECT_EQ(c.succeeded, k.expected.succeeded);
        EXPECT_EQ(c.failed, k.expected.failed);
        EXPECT_EQ(c.closed, k.expected.closed);
        EXPECT_GT(sdk->loadTimes.size(), loads) << "hidden and display failed load the next video";
    }
}

TEST_F(AdMediationManagerTest, AnActionThatStartsANewRequestKeepsTheNewActions) {
    Calls second;
    // No ad is ready, so the outer failed action runs at once and starts a request of its own,
    // which fails too. The outer closed action is null, so a manager that cleared or wrote its
    // slots after running an action would wipe the inner one.
    AdMediationManager::ShowRewardedAd(nullptr, nullptr, [&] { Show(second); }, nullptr);
    EXPECT_EQ(second.failed, 1);
    EXPECT_TRUE(AdMediationManager::OnRewardAdClosed) << "the inner request's closed action is kept";
}

// The game's own provider: the settings decide fill and failure.
class LocalAdMediationTest : public EngineTest {
protected:
    void TearDown() override {
        BuildSettings::SetForTests(nlohmann::json::object());
        EngineTest::TearDown();
    }
};

TEST_F(LocalAdMediationTest, SettingsDecideFillAndDisplay) {
    struct Case {
        const char* what;
        nlohmann::json settings;
        bool loads;
        bool displays;
    };
    const Case cases[] = {
        {"full fill", {{"ads.fillRate", 1}, {"ads.loadSeconds", 0.5}, {"ads.rewardedSeconds", 2}}, true, true},
        {"no fill", {{"ads.fillRate", 0}, {"ads.loadSeconds", 0.5}}, false, false},
        {"loads always fail", {{"ads.failure", "load"}, {"ads.loadSeconds", 0.5}}, false, false},
        {"display fails", {{"ads.failure", "display"}, {"ads.loadSeconds", 0.5}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSettings::SetForTests(c.settings);
        LocalAdMediation sdk;
        std::vector<std::string> events;
        AdMediationSdk::RewardedEvents e;
        e.loaded = [&](auto&) { events.push_back("loaded"); };
        e.loadFailed = [&](auto&, auto&) { events.push_back("loadFailed"); };
        e.displayed = [&](auto&) { events.push_back("displayed"); };
        e.receivedReward = [&](auto&) { events.push_back("reward"); };
        e.hidden = [&](auto&) { events.push_back("hidden"); };
        e.displayFailed = [&](auto&, auto&) { events.push_back("displayFailed"); };
        sdk.SubscribeRewardedEvents(e);
        sdk.LoadRewardedAd("u");
        // With a load time of 0.5 s nothing may arrive by 0.3 s, and the result must be there by
        // 0.3 + 0.4 = 0.7 s.
        RunFor(0.3f);
        EXPECT_TRUE(events.empty()) << "a load takes its seconds";
        RunFor(0.4f);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.loads ? "loaded" : "loadFailed");
        EXPECT_EQ(sdk.IsRewardedAdReady("u"), c.loads);
        if (!c.loads) continue;
        events.clear();
        sdk.ShowRewardedAd("u");
        // Longer than the 2 s video of the full-fill case, so its reward and hidden events have
        // come by now.
        RunFor(2.2f);
        const std::vector<std::string> expected =
            c.displays ? std::vector<std::string>{"displayed", "reward", "hidden"} : std::vector<std::string>{"displayFailed"};
        EXPECT_EQ(events, expected);
        EXPECT_FALSE(sdk.IsRewardedAdReady("u")) << "a shown video is used up";
    }
}

}  // namespace

/*
 * Plays the rewarded video that stands between asking for the next level and getting it, with a
 * hand-driven SDK in place of a real ad network. The fixture hands that SDK to the mediation
 * manager, builds a two-level battle and replaces the controller's notice hooks with a recorder.
 * The tests then call NextLevel and, where a video gets to play, fire the SDK's events themselves,
 * so the order of reward and close is theirs to choose. What they check is the recorded notices,
 * the current level, the skin popup and the win events.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "level/LevelController.h"
#include "meta/PopupSkin.h"
#include "presentation/PopupAdNotify.h"
#include "engine/ui/UIText.h"
#include "services/AdMediationManager.h"
#include "services/AdMediationSdk.h"
#include "services/AnalyticsLog.h"
#include "services/AppOpenAdManager.h"
#include "support/EngineFixture.h"
#include "support/SimHarness.h"

namespace {

// A mediation SDK whose video the test plays by hand.
class ScriptedSdk : public AdMediationSdk {
public:
    void SetSdkKey(const std::string&) override {}
    void AddInitializedHandler(std::function<void()> h) override { init.push_back(std::move(h)); }
    void InitializeSdk() override {
        // Handlers run synchronously inside this call, so one added later is not called unless the
        // SDK is initialized again.
        for (auto& h : init) h();
    }
    void SubscribeRewardedEvents(RewardedEvents e) override { events = std::move(e); }
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) const override { return ready; }
    void ShowRewardedAd(const std::string& unit) override {
        // A show uses up the ready video, and LoadRewardedAd does nothing here, so a test that
        // wants another one must set ready again.
        ready = false;
        events.displayed(unit);
    }
    std::vector<std::function<void()>> init;
    RewardedEvents events;
    bool ready = true;
};

class RewardedSkipTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AdMediationManager::Reset();
        auto owned = std::make_unique<ScriptedSdk>();
        // The raw pointer is taken before the move, since the manager owns the SDK afterwards; sdk
        // only observes it.
        sdk = owned.get();
        AdMediationManager::SetSdk(std::move(owned));
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(Level(1, 4, {"MC,10,SWORD_1,100"}) +
                                                       Level(2, 4, {"MC,100,SWORD_1,1"})));
        engine::Node* services = engine::Node::Create("Services");
        services->AddComponent<AdMediationManager>()->AndroidRewardedAdId = "unit";
        aoa = engine::Node::Create("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
        BuildBattleScene();
        auto& eng = engine::Engine::Get();
        // The hooks below need a live controller with its level built, and that takes some frames.
        ASSERT_TRUE(eng.RunUntil([] { return GameController::Instance() && GameController::Instance()->HasLevel(); }, 10.f));
        gc = GameController::Instance();
        // Records the text in place of showing it; " [x]" marks a notice that asks for a close
        // button.
        gc->Screens().showAdNotify = [this](const std::string& text, bool close) { notices.push_back(text + (close ? " [x]" : "")); };
        gc->Screens().hideAdNotify = [this] { notices.push_back("hidden"); };
        // Starts from an empty record, so WinEvents reports only what the test itself causes.
        AnalyticsLog::ClearSentEvents();
    }
    void TearDown() override {
        AdMediationManager::Reset();
        EngineTest::TearDown();
    }
    static std::string T(const char* key) { return engine::Localization::Get().Translate(key); }
    std::vector<std::string> WinEvents() {
        std::vector<std::string> out;
        for (auto& e : AnalyticsLog::SentEvents())
            if (e.name.find("win") != std::string::npos) out.push_back(e.service + ":" + e.name);
        return out;
    }
    ScriptedSdk* sdk = nullptr;
    AppOpenAdManager* aoa = nullptr;
    GameController* gc = nullptr;
    std::vector<std::string> notices;
};

TEST_F(RewardedSkipTest, AWatchedVideoShowsTheSkinPopupThenAdvancesAndSendsTheWinOfTheNewLevel) {
    gc->Outcome().NextLevel();
    EXPECT_FALSE(aoa->allowAOA) << "the app-open ad is barred around the video";
    // The reward comes while the video is still open: the popup must show now, before the hidden
    // event.
    sdk->events.receivedReward("unit");
    auto* popup = gc->Screens().popupSkin.Get();
    ASSERT_TRUE(popup && popup->IsShown());
    sdk->events.hidden("unit");
    EXPECT_EQ(notices, (std::vector<std::string>{T("LOADING"), "hidden", "hidden"}));
    EXPECT_EQ(LevelController::Instance()->CurrentLevel(), 1) << "nothing advances before the popup's button";
    popup->OnNextLevelButtonClick();
    EXPECT_EQ(LevelController::Instance()->CurrentLevel(), 2);
    // The events carry level 2, although level 1 was the one skipped, because they are sent after
    // the advance.
    EXPECT_EQ(WinEvents(), (std::vector<std::string>{"platform:d0_level2_win", "product:d0_level2_win",
                                                     "platform:level_win", "platform:level_2_win",
                                                     "product:level_win", "product:level_2_win"}));
    RunFor(2.1f);
    EXPECT_TRUE(aoa->allowAOA) << "allowed again two seconds after the request";
}

TEST_F(RewardedSkipTest, AFailedOrAnEarlyClosedVideoLeavesTheLevelWithItsNotice) {
    sdk->ready = false;
    gc->Outcome().NextLevel();
    EXPECT_EQ(notices, (std::vector<std::string>{T("LOADING"), T("WATCH_AD_FAIL") + " [x]"}));
    notices.clear();
    sdk->ready = true;
    gc->Outcome().NextLevel();
    // Closed without a receivedReward before it, which is what makes this an early close.
    sdk->events.hidden("unit");
    EXPECT_EQ(notices, (std::vector<std::string>{T("LOADING"), "hidden", T("WATCH_AD_CLOSE") + " [x]"}));
    EXPECT_EQ(LevelController::Instance()->CurrentLevel(), 1);
    EXPECT_FALSE(gc->Screens().popupSkin.Get()->IsShown());
    EXPECT_TRUE(WinEvents().empty());
}

TEST_F(RewardedSkipTest, TheBattleShowsItsNoticePopup) {
    BuildBattleScene();  // a fresh scene, with the notice wired as the game wires it
    auto& eng = engine::Engine::Get();
    ASSERT_TRUE(eng.RunUntil([] { return GameController::Instance() && GameController::Instance()->HasLevel(); }, 10.f));
    // The gc member still points at the controller SetUp found, whose hooks are the recorder, so
    // the instance is read anew.
    GameController* fresh = GameController::Instance();
    sdk->ready = false;
    fresh->Outcome().NextLevel();
    auto* notice = fresh->Screens().popupAdNotify.Get();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_TRUE(notice->CloseButtonShown());
    EXPECT_EQ(notice->content.Get()->text, T("WATCH_AD_FAIL"));
}

}  // namespace

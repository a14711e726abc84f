// The scenes around the battle, through the real scene manager and background loader:
// StartScene → MainMenu → Tutorial → GameScene on a fresh store, straight to GameScene later.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/GameController.h"
#include "battle/LoadingBar.h"
#include "battle/MainMenuScene.h"
#include "battle/SceneFlow.h"
#include "battle/TutorialController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/audio/Audio.h"
#include "foundation/GameConstant.h"
#include "battle/KeyboardControl.h"
#include "engine/Input.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Utils.h"
#include "level/LevelController.h"
#include "presentation/AdScreens.h"
#include "services/AnalyticsLog.h"
#include "services/GameConfigController.h"
#include "services/PlatformAnalyticsManager.h"
#include "support/EngineFixture.h"
#include "support/SimHarness.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::SceneManager;

namespace {

// Rows run from the top floor down with the hero's row last: in level 1 he starts at 10, with a 5
// on the bottom enemy floor and a 30 above it.
const std::string kSheet = Level(1, 4, {",,SWORD_1,30", "MC,10,SWORD_1,5"}) + Level(2, 4, {"MC,10,SWORD_1,5"});
// Winnable in two taps: 10 beats the 5 and grows to 15, which beats the 12 above.
const std::string kTutorial = Level(1, 4, {",,SWORD_1,12", "MC,10,SWORD_1,5"});

// Counts over all services together, so an event sent to both platform and product counts as 2.
int CountEvents(const std::string& name) {
    int n = 0;
    for (const auto& e : AnalyticsLog::SentEvents()) n += e.name == name;
    return n;
}

class SceneFlowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AnalyticsLog::ClearSentEvents();
        PlatformAnalyticsManager::SetServicesReady(true);
        // A fixed clock makes the stored first day a known value that a test can compare with.
        Utils::SetClockForTests(1798000000);
        // A static flag that the flow clears when the menu is done, so it has to be set again
        // before each test.
        MainMenuScene::isLoading = true;
        SceneFlowOptions flow;
        flow.readLevelSheet = [] { return kSheet; };
        flow.readTutorialLevel = [] { return kTutorial; };
        // Must come before a test loads StartScene, since the scenes take their level texts from
        // these options.
        RegisterGameScenes(flow);
    }
    void TearDown() override {
        EngineTest::TearDown();
        PlatformAnalyticsManager::SetServicesReady(false);
        Utils::SetClockForTests(std::nullopt);
        AnalyticsLog::ClearSentEvents();
        // The level list is static and would otherwise carry over into the next test.
        LevelController::levelDatas.clear();
    }
    static bool RunUntilScene(const std::string& name, float seconds) {
        return engine::Engine::Get().RunUntil([&] { return SceneManager::ActiveSceneName() == name; }, seconds);
    }
    // Looks in the current scene on each call, so it gives null once the flow has left the menu.
    static MainMenuScene* Menu() { return engine::Scene::Current().FindComponent<MainMenuScene>(); }
    NoSynthesis noSynthesis;
};

TEST_F(SceneFlowTest, FreshStoreGoesThroughTheMenuAndTheTutorialToTheBattle) {
    // Undoes the fixture's setting, so the first-open event has to wait until the test makes the
    // services ready.
    PlatformAnalyticsManager::SetServicesReady(false);
    SceneManager::LoadScene("StartScene");
    ASSERT_TRUE(RunUntilScene("MainMenu", 1.f));
    EXPECT_EQ(engine::Time::targetFrameRate, 60);
    // The default of -1 tells a missing key from a stored value.
    EXPECT_EQ(PPrefWrapper::GetInt("Day0", -1), -1) << "the menu has not started yet";
    RunFrames(1);
    MainMenuScene* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(PPrefWrapper::GetInt("Day0", -1), Utils::Day0Value(1798000000)) << "stored in the menu's first frame";
    EXPECT_TRUE(menu->isFirstTimePlay);
    EXPECT_EQ(LevelController::levelDatas.size(), 2u) << "the shipped sheet became the level list";
    EXPECT_EQ(CountEvents("d0_first_open"), 0) << "analytics is not ready yet";
    PlatformAnalyticsManager::SetServicesReady(true);
    // One frame is enough for the waiting event to go out once the services are ready.
    RunFrames(1);
    EXPECT_EQ(CountEvents("d0_first_open"), 2) << "platform and product, once";

    // The bar holds until the background load reaches 0.9, then fills in 5 s.
    auto op = menu->Loading();
    ASSERT_NE(op, nullptr);
    engine::Ref<LoadingBar> bar = menu->loadingBar;
    int heldFrames = 0;
    // The cap of 300 frames ends the loop if the load never reaches 0.9; progress is read before
    // each frame, so the bar is checked only while it must hold still.
    while (op->progress < 0.9f && heldFrames < 300) {
        EXPECT_FLOAT_EQ(bar.Get()->Value(), 0.f) << "the bar moved before the load reached 0.9";
        RunFrames(1);
        ++heldFrames;
    }
    EXPECT_GT(heldFrames, 10) << "the load is real work spread over frames";
    // Taken as the load passes 0.9, the moment from which the bar's 5 s are counted.
    const double holdEnd = engine::Time::unscaledTime;
    // One second short of a full bar, so the menu must still be the active scene.
    RunFor(4.f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu") << "held back while the bar fills";
    EXPECT_TRUE(MainMenuScene::isLoading);
    ASSERT_TRUE(RunUntilScene("Tutorial", 5.f));
    // At least 6 s in all: 4 s have already run above, and the wait for the scene allows up to 5 s
    // more.
    EXPECT_GE(engine::Time::unscaledTime - holdEnd, 5.0 + 1.0) << "5 s of bar, then the hero's Start animation";
    EXPECT_FALSE(MainMenuScene::isLoading);

    // The tutorial: two taps on the bottom floor win it, the ending loads the battle.
    RunFrames(1);
    // The cast tells the two controllers apart: the tutorial's Instance is a TutorialController,
    // while the battle's gives null further down.
    auto* tutorial = dynamic_cast<TutorialController*>(GameController::Instance());
    ASSERT_NE(tutorial, nullptr);
    RunFor(1.f);
    for (int tap = 0; tap < 2; ++tap) {
        // Waits for the previous fight to end before tapping, so that the tap can be accepted; the
        // first pass normally has nothing to wait for.
        ASSERT_TRUE(engine::Engine::Get().RunUntil([&] { return !tutorial->IsFighting(); }, 10.f));
        // Asked for again on each pass, because the guided floor can change after a kill.
        Floor* guided = tutorial->GuidedFloor();
        ASSERT_NE(guided, nullptr);
        guided->OnTap();
        RunFrames(1);
        EXPECT_EQ(tutorial->AcceptedTaps(), tap + 1);

    }

    // The tutorial counts as done before its ending has played, so a start from here on would go
    // straight to the battle.
    ASSERT_TRUE(engine::Engine::Get().RunUntil(
        [] { return PPrefWrapper::GetInt(GameConstant::PPrefKey::CompleteTutorialKey, 0) == 1; }, 10.f));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Tutorial") << "stored before the ending scene plays";
    ASSERT_TRUE(RunUntilScene("GameScene", 10.f));
    RunFor(0.5f);
    LevelController* lc = LevelController::Instance();
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->CurrentLevel(), 1);
    EXPECT_TRUE(GameController::Instance()->HasLevel());
    EXPECT_EQ(dynamic_cast<TutorialController*>(GameController::Instance()), nullptr);
}

// A first start whose tutorial level is empty (the file could not be read) or does not parse
// says so once and goes on to the battle.
TEST_F(SceneFlowTest, AnUnusableTutorialLevelLogsAndGoesOnToTheBattle) {
    // The empty text stands for a file that could not be read, the other for one that does not
    // parse.
    for (const char* tutorial : {"", "Level1,,\nthis is no sheet\n"}) {
        // Both passes must be first starts, so the engine and the stored preferences are cleared
        // before the scenes are registered again.
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        SceneFlowOptions flow;
        flow.readLevelSheet = [] { return kSheet; };
        flow.readTutorialLevel = [tutorial] { return std::string(tutorial); };
        RegisterGameScenes(flow);
        // Capturing begins before the first scene loads, so that a message logged at any point of
        // the flow is counted.
        engine::Log::Capture log;
        SceneManager::LoadScene("StartScene");
        ASSERT_TRUE(RunUntilScene("GameScene", 15.f)) << "tutorial text: '" << tutorial << "'";
        RunFor(0.5f);
        ASSERT_NE(GameController::Instance(), nullptr);
        EXPECT_TRUE(GameController::Instance()->HasLevel());
        EXPECT_EQ(dynamic_cast<TutorialController*>(GameController::Instance()), nullptr);
        EXPECT_EQ(log.Count("going on to the battle"), 1u);
        // A second load started by the failed tutorial would show up within this extra second.
        RunFor(1.f);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "GameScene") << "nothing else loads afterwards";
    }
}

TEST_F(SceneFlowTest, LaterStartsGoStraightToTheBattle) {
    // This key decides the route past the tutorial, while Day0 below decides that it is not a
    // first play; a later start has both.
    PPrefWrapper::SetInt(GameConstant::PPrefKey::CompleteTutorialKey, 1);
    PPrefWrapper::SetInt(GameConstant::PPrefKey::Day0, 1700000000);
    SceneManager::LoadScene("StartScene");
    ASSERT_TRUE(RunUntilScene("MainMenu", 1.f));
    RunFrames(1);
    EXPECT_FALSE(Menu()->isFirstTimePlay);
    ASSERT_TRUE(RunUntilScene("GameScene", 10.f));
    EXPECT_EQ(PPrefWrapper::GetInt("Day0", -1), 1700000000) << "written once, never again";
    EXPECT_EQ(CountEvents("d0_first_open"), 0);
}

// The app-open ad: never before 3 s after its load began, only when configured, and on the
// first launch only when allowed.
TEST_F(SceneFlowTest, AppOpenAdWaitsThreeSecondsFromItsLoad) {
    struct Case {
        const char* what;
        bool firstRun;
        bool enable;
        bool onFirstLaunch;
        float loadSeconds;
        std::optional<float> shownAt;  // seconds after the load began
    };
    // When the ad may show, it does so at the later of 3 s and the load's end: a load of 1 s gives
    // 3 s, one of 4.2 s gives 4.2 s. The first-launch switch matters only on a first run, and the
    // enable switch rules the ad out even where the other is on.
    const Case cases[] = {
        {"loads in 1 s: shown at 3 s", false, true, false, 1.f, 3.f},
        {"loads after 4 s: shown at once", false, true, false, 4.2f, 4.2f},
        {"switched off", false, false, true, 1.f, std::nullopt},
        {"first launch not allowed", true, true, false, 1.f, std::nullopt},
        {"first launch allowed", true, true, true, 1.f, 3.f},
    };
    for (const auto& c : cases) {
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        // Written after the store was cleared, or it would be lost; a stored Day0 is what makes
        // the start a later one.
        if (!c.firstRun) PPrefWrapper::SetInt(GameConstant::PPrefKey::Day0, 1700000000);
        MainMenuScene* menu = MainMenuScene::Build();
        menu->readLevelSheet = [] { return kSheet; };
        double loadStart = -1, shown = -1;
        // The hooks go in before the first frame runs, so the menu uses these from the start; this
        // one finishes the load after the case's delay.
        menu->ads.loadAd = [&](std::function<void()> done) {
            loadStart = engine::Time::time;
            engine::Tween::DelayedCall(c.loadSeconds, done, false);
        };
        menu->ads.enableAOA = [&] { return c.enable; };
        menu->ads.showAOAOnFirstLaunch = [&] { return c.onFirstLaunch; };
        menu->ads.showAdIfAvailable = [&] { shown = engine::Time::time; };
        // Well past the latest expected 4.2 s, so a case that expects no ad has had time to be
        // proved wrong.
        RunFor(8.f);
        // shown keeps its -1 when the hook was never called.
        if (!c.shownAt) {
            EXPECT_LT(shown, 0) << c.what;
            continue;
        }
        ASSERT_GE(shown, 0) << c.what;
        // Measured from the start of the load, not from the building of the menu; the tolerance
        // covers the frame steps.
        EXPECT_NEAR(shown - loadStart, *c.shownAt, 0.05) << c.what;
    }
}

// The menu's ad switches follow the remote configuration: off without it, then as configured.
TEST_F(SceneFlowTest, AppOpenAdSwitchesFollowTheRemoteConfiguration) {
    MainMenuScene* menu = MainMenuScene::Build();
    EXPECT_FALSE(menu->ads.enableAOA()) << "no configuration yet";
    EXPECT_FALSE(menu->ads.showAOAOnFirstLaunch());
    // Created after the menu: the hooks look the configuration up when they are called, so the
    // same two callbacks answer differently below.
    auto* config = engine::Node::Create("GameConfigController")->AddComponent<GameConfigController>();
    RunFrames(1);
    EXPECT_FALSE(menu->ads.enableAOA()) << "the defaults are off";
    config->enableAOA = true;
    config->showAOAOnFirstLaunch = true;
    EXPECT_TRUE(menu->ads.enableAOA());
    EXPECT_TRUE(menu->ads.showAOAOnFirstLaunch());
}

// The menu takes the desktop's keys: the news splash over it closes with Enter or Esc, and
// keys on the bare menu leave its loading alone.
TEST_F(SceneFlowTest, TheMenuTakesKeysAndTheNewsSplashClosesWithThem) {
    // With the tutorial done, the menu's loading ends in GameScene, which the last check waits
    // for.
    PPrefWrapper::SetInt(GameConstant::PPrefKey::CompleteTutorialKey, 1);
    MainMenuScene* menu = MainMenuScene::Build();
    menu->readLevelSheet = [] { return kSheet; };
    RunFrames(1);
    ASSERT_NE(KeyboardControl::Instance(), nullptr);
    // Queues one key event and runs a frame so that it is handled before the test goes on.
    auto press = [this](engine::Key k) {
        engine::KeyEvent e;
        e.key = k;
        engine::Input::PushKey(e);
        RunFrames(1);
    };
    for (engine::Key k : {engine::Key::Enter, engine::Key::Escape}) {
        bool closed = false;
        AppOpenSplash::Open(nullptr, [&closed] { closed = true; });
        // Gives the splash a frame of its own before the key arrives.
        RunFrames(1);
        press(k);
        EXPECT_TRUE(closed) << int(k);
    }
    // No splash is open now, so these keys reach the bare menu.
    for (engine::Key k : {engine::Key::Escape, engine::Key::Enter, engine::Key::Space, engine::Key::R, engine::Key::Up})
        press(k);
    EXPECT_TRUE(RunUntilScene("GameScene", 15.f)) << "the menu loaded on as if no key was pressed";
}

}  // namespace

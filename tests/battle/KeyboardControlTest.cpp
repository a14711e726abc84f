// Desktop keys on the real battle scene: key events into Input, as the window sends them.
#include "battle/KeyboardControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/ui/LocalizedText.h"
#include "engine/Node.h"
#include "engine/PreferenceStore.h"
#include "engine/audio/Audio.h"
#include "level/LevelController.h"
#include "meta/PopupSkin.h"
#include "presentation/AdScreens.h"
#include "presentation/PopupAdNotify.h"
#include "presentation/PopupLose.h"
#include "presentation/PopupSetting.h"
#include "presentation/SoundController.h"
#include "presentation/SoundSign.h"
#include "support/EngineFixture.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Key;

namespace {

// Gives each test level 1 of the shipped sheet, loaded, past its opening overview and with no
// popup open. Tests then act through Press and Turn and read the outcome from gc, keys and the
// popups in gc->Screens().
class KeyboardControlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::ifstream in(std::string(SS_ASSET_DIR) + "/levels/ExcelLevelDesign.csv");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(text.str(), nullptr, nullptr));
        BattleSceneOptions options;
        options.startLevel = 1;
        BuildBattleScene(options);
        // The controller and its level appear only after some frames, so the pointers below are
        // fetched once both exist; 30 seconds is the limit before the setup fails.
        ASSERT_TRUE(engine::Engine::Get().RunUntil([] {
            auto* g = GameController::Instance();
            return g && g->HasLevel();
        }, 30.f));
        RunFor(BattleSceneOptions::kOverviewSeconds);
        gc = GameController::Instance();
        keys = KeyboardControl::Instance();
        ASSERT_NE(keys, nullptr);
        // Level 1 introduces its enemy in the codex; Esc closes it as its own button would.
        RunFor(1.f);
        // Checks for an open popup before each Esc, because Esc with nothing open brings up the
        // settings. The 0.8 seconds let a closing popup finish before the next check, and three
        // tries bound the loop.
        for (int i = 0; i < 3 && keys->AnyPopupOpen(); ++i) {
            Press(Key::Escape);
            RunFor(0.8f);
        }
        ASSERT_FALSE(keys->AnyPopupOpen());
        ASSERT_FALSE(gc->Screens().popupSetting.Get()->IsShown()) << "Esc closed the codex and opened nothing";
    }
    // Queues one key event and runs a single frame, so the key has been handled by the time the
    // caller checks its effect.
    void Press(Key k, bool alt = false, bool ctrl = false) {
        engine::KeyEvent e;
        e.key = k;
        e.alt = alt;
        e.ctrl = ctrl;
        engine::Input::PushKey(e);
        RunFrames(1);
    }
    // One turn: Enter, then the turn plays out.
    bool Turn() {
        // Enter counts as a turn only if the controller's tap counter moved; a refused tap returns
        // false at once. An accepted one returns true when the fight ends or the level is won, and
        // false if neither happens within 30 seconds.
        int before = gc->AcceptedTaps();
        Press(Key::Enter);
        if (gc->AcceptedTaps() == before) return false;
        return engine::Engine::Get().RunUntil([this] { return gc->Completed() || !gc->IsFighting(); }, 30.f);
    }
    GameController* gc = nullptr;
    KeyboardControl* keys = nullptr;
    NoSynthesis noSynthesis;
};

}  // namespace

TEST_F(KeyboardControlTest, TheKeyboardWinsLevelOne) {
    EXPECT_FALSE(keys->MarkerShown());
    Press(Key::Up);  // the first arrow shows the focus: the nearest enemy tower's bottom floor
    EXPECT_TRUE(keys->MarkerShown());
    EXPECT_EQ(keys->FocusTower(), 1);
    EXPECT_EQ(keys->FocusFloor(), 0);
    Press(Key::Left);
    EXPECT_EQ(keys->FocusTower(), 0);
    Press(Key::Right);
    // The focus goes from 0 to 1 on the first Right, and the second must neither leave the last
    // tower nor wrap round to the hero's.
    Press(Key::Right);  // only one enemy tower: stays on it
    EXPECT_EQ(keys->FocusTower(), 1);

    int turns = 0;
    // Turn presses only Enter, so after each turn the focus must still rest on a floor that can be
    // played. The cap of 10 makes a battle that never completes fail instead of looping forever.
    while (!gc->Completed() && turns < 10) {
        ASSERT_TRUE(Turn()) << "turn " << turns << " was not accepted";
        ++turns;
        Player* hero = gc->Hero();
        ASSERT_TRUE(hero && hero->IsAlive) << "the bottom floor is always the weakest on level 1";
    }
    EXPECT_TRUE(gc->Completed());
    EXPECT_GE(turns, 2);
}

TEST_F(KeyboardControlTest, EscapeOpensAndClosesSettingsAndNothingReachesAFloorMeanwhile) {
    PopupSetting* settings = gc->Screens().popupSetting.Get();
    ASSERT_NE(settings, nullptr);
    Press(Key::Escape);
    EXPECT_TRUE(settings->IsShown());
    int taps = gc->AcceptedTaps();
    Press(Key::Enter);
    Press(Key::Space);
    Press(Key::R);
    // Half a second leaves room for a delayed reaction to the three keys to show up before the
    // counter is compared.
    RunFor(0.5f);
    EXPECT_EQ(gc->AcceptedTaps(), taps) << "no floor while the settings are open";
    EXPECT_FALSE(gc->IsRestarting());

    // M switches the sound the way the panel's switch does, popup or not.
    SoundController* sound = SoundController::Instance();
    ASSERT_NE(sound, nullptr);
    bool music = sound->isBGMOn;
    Press(Key::M);
    EXPECT_NE(sound->isBGMOn, music);
    // The default of -1 matches neither 1 nor 0, so a setting that was never stored fails here
    // whichever way the sound was switched.
    EXPECT_EQ(engine::PreferenceStore::Get().GetInt(SoundController::kBGMKey, -1), sound->isBGMOn ? 1 : 0);

    Press(Key::Escape);
    EXPECT_FALSE(settings->IsShown());
    EXPECT_TRUE(Turn()) << "closed again, Enter plays";
}

TEST_F(KeyboardControlTest, ANoticeWithoutCloseButtonIgnoresEscapeAndEnter) {
    PopupAdNotify* notice = gc->Screens().popupAdNotify.Get();
    ASSERT_NE(notice, nullptr);
    // With false the notice has no close button, so the three keys must be swallowed: they neither
    // close it, nor open the settings, nor tap a floor behind it.
    notice->Show("Loading...", false);
    RunFrames(1);
    for (Key k : {Key::Escape, Key::Enter, Key::Space}) Press(k);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_FALSE(gc->Screens().popupSetting.Get()->IsShown());
    EXPECT_EQ(gc->AcceptedTaps(), 0);
    struct Case { const char* what; Key key; };
    // The notice is shown afresh for each key, since the previous round closed it. The tap count
    // staying at 0 proves that the Enter which closes it is not also passed on to the battle.
    for (const Case& c : {Case{"Esc", Key::Escape}, Case{"Enter: its close button", Key::Enter}}) {
        notice->Show("The video could not be shown.", true);
        RunFrames(1);
        Press(c.key);
        EXPECT_FALSE(notice->IsShown()) << c.what;
        EXPECT_EQ(gc->AcceptedTaps(), 0) << c.what;
    }
}

// Enter and Space press the main button of the popup drawn on top, never one under it.
TEST_F(KeyboardControlTest, EnterPressesTheTopPopupsMainButton) {
    PopupSkin* skin = gc->Screens().popupSkin.Get();
    PopupAdNotify* notice = gc->Screens().popupAdNotify.Get();
    ASSERT_TRUE(skin && notice);
    int nextLevel = 0;
    // The second callback stands for the next-level button, so nextLevel counts how often that
    // button was pressed.
    skin->Show(nullptr, [&nextLevel] { ++nextLevel; });
    notice->Show("The video could not be shown.", true);  // over the skin popup, as its unlock does
    RunFor(0.6f);
    Press(Key::Enter);
    EXPECT_FALSE(notice->IsShown()) << "the notice is on top";
    EXPECT_TRUE(skin->IsShown());
    EXPECT_EQ(nextLevel, 0) << "the skin popup under the notice was not pressed";
    // One press reaches one popup: Enter took the notice and left nextLevel at 0, and only now,
    // with the skin popup on top, does a key raise it to 1.
    Press(Key::Space);
    EXPECT_EQ(nextLevel, 1) << "then the skin popup's next-level button";
    EXPECT_EQ(gc->AcceptedTaps(), 0);
}

TEST_F(KeyboardControlTest, EnterOnTheLosePopupRestarts) {
    PopupLose* lose = gc->Screens().popupLose.Get();
    ASSERT_NE(lose, nullptr);
    lose->Show();
    RunFrames(1);
    Press(Key::Enter);
    // One frame after the key the restart may still be under way or the old level may already be
    // gone; either shows that it began.
    EXPECT_TRUE(gc->IsRestarting() || !gc->HasLevel());
    EXPECT_EQ(gc->AcceptedTaps(), 0);
}

// The ad screens sit over every scene: while one shows, keys stop there.
TEST_F(KeyboardControlTest, AdScreensTakeTheKeysWhileTheyShow) {
    bool closed = false;
    AppOpenSplash::Open(nullptr, [&closed] { closed = true; });
    RunFrames(1);
    for (Key k : {Key::Up, Key::R, Key::M}) Press(k);
    EXPECT_FALSE(keys->MarkerShown()) << "no focus moved under the splash";
    EXPECT_FALSE(gc->IsRestarting());
    Press(Key::Enter);
    EXPECT_TRUE(closed) << "Enter closes the news";
    EXPECT_EQ(gc->AcceptedTaps(), 0) << "and taps nothing under it";
    EXPECT_FALSE(gc->Screens().popupSetting.Get()->IsShown());

    bool rewarded = false, videoClosed = false;
    RewardedVideoPanel* video = RewardedVideoPanel::Open(5.f, [&] { rewarded = true; }, [&] { videoClosed = true; });
    // The check below is whether the panel still exists, so it is asked through a Ref and not
    // through the raw pointer.
    engine::Ref<RewardedVideoPanel> videoRef(video);
    RunFrames(1);
    Press(Key::Enter);
    Press(Key::Space);
    EXPECT_TRUE(videoRef.Get()) << "Enter does not cut a video short";
    EXPECT_EQ(gc->AcceptedTaps(), 0);
    // Esc comes only a few frames after the video opened, so the close callback must run without
    // the reward one.
    Press(Key::Escape);
    EXPECT_TRUE(videoClosed) << "Esc is its close button";
    EXPECT_FALSE(rewarded);
    EXPECT_FALSE(gc->Screens().popupSetting.Get()->IsShown()) << "the Esc did not also open the settings";
    Press(Key::Escape);
    EXPECT_TRUE(gc->Screens().popupSetting.Get()->IsShown()) << "with the screens gone, Esc is the battle's again";
}

TEST_F(KeyboardControlTest, RRestartsThroughTheRestartButtonsPath) {
    Press(Key::R);
    EXPECT_TRUE(gc->IsRestarting() || !gc->HasLevel());
    // Both conditions are needed: HasLevel alone could still be true for the level being replaced.
    ASSERT_TRUE(engine::Engine::Get().RunUntil([this] { return gc->HasLevel() && !gc->IsRestarting(); }, 30.f));
}

// The focus frame belongs to the keyboard: a press of the mouse hides it, the next key shows it
// again where it was, and the presses Enter makes are not the mouse.
TEST_F(KeyboardControlTest, TheMouseHidesTheFocusFrameAndAKeyBringsItBack) {
    Press(Key::Up);
    Press(Key::Left);  // the hero's tower
    ASSERT_TRUE(keys->MarkerShown());
    engine::Input::Tap({270.f, 935.f});  // the ground between the pan arrows: nothing there
    RunFrames(2);
    EXPECT_FALSE(keys->MarkerShown()) << "hidden on pointer use";
    EXPECT_EQ(gc->AcceptedTaps(), 0);
    Press(Key::Right);
    EXPECT_TRUE(keys->MarkerShown()) << "a key shows it again";
    EXPECT_EQ(keys->FocusTower(), 0) << "where it was: the first key after the mouse only shows it";
    // Focus so far: Up to tower 1, Left to 0, the mouse hides the frame, the first Right only
    // shows it at 0, and this one moves it to 1. Turn needs it on an enemy tower.
    Press(Key::Right);
    EXPECT_EQ(keys->FocusTower(), 1);
    ASSERT_TRUE(Turn());
    EXPECT_TRUE(keys->MarkerShown()) << "Enter's own tap is no mouse";
}

// M answers on screen: a brief sign in the current language, gone by itself, also across a
// level load (which kills every tween).
TEST_F(KeyboardControlTest, MShowsABriefSignOfTheSoundState) {
    SoundController* sound = SoundController::Instance();
    ASSERT_NE(sound, nullptr);
    SoundSign* sign = keys->soundSign.Get();
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->IsShown());
    // In a language other than English the label can be checked to hold a translation and not the
    // bare key.
    engine::Localization::Get().SetLanguage("Japanese");
    struct Case { bool restart; };
    // Each round presses M once, so the sound flips and flips back, and the two rounds cover both
    // the on and the off sign.
    for (Case c : {Case{false}, Case{true}}) {
        Press(Key::M);
        ASSERT_TRUE(sign->IsShown());
        const char* key = sound->isBGMOn ? SoundSign::kOnKey : SoundSign::kOffKey;
        EXPECT_STREQ(sign->ShownKey(), key);
        auto* label = sign->label.Get();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), engine::Localization::Get().Translate(key));
        EXPECT_NE(label->Text(), key) << "translated";
        // Restarts while the sign is still up; as the load kills tweens, the sign must not depend
        // on one to disappear.
        if (c.restart) gc->Level().Restart();
        RunFor(SoundSign::kShowSeconds + 0.2f);
        EXPECT_FALSE(sign->IsShown()) << (c.restart ? "after a restart" : "by itself");
    }
    engine::Localization::Get().SetLanguage("English");
}

TEST_F(KeyboardControlTest, CtrlQQuitsFromPlayFromAPopupAndFromAnAdButQAloneDoesNot) {
    struct Counting : engine::NullPlatform {
        // The engine takes ownership of the platform, so the count lives in the test, where it can
        // be read and reset.
        int* saves;
        explicit Counting(int* s) : saves(s) {}
        void SaveBeforeQuit() override { ++*saves; }
    };
    int saves = 0;
    engine::Engine::Get().SetPlatform(std::make_unique<Counting>(&saves));
    struct Case {
        const char* where;
        std::function<void()> open;
    } cases[] = {
        {"in play", [] {}},
        {"over the settings", [this] { gc->Screens().popupSetting.Get()->Show(); }},
        {"over the news splash", [] { AppOpenSplash::Open(nullptr, nullptr); }},
    };
    // Nothing closes what a case opened, so the splash of the last case comes up with the settings
    // still open beneath it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        saves = 0;
        c.open();
        RunFrames(1);
        Press(Key::Q);
        EXPECT_FALSE(engine::Engine::Get().QuitRequested()) << "Q alone is no quit";
        Press(Key::Q, false, true);
        EXPECT_TRUE(engine::Engine::Get().QuitRequested());
        EXPECT_EQ(saves, 1) << "the window's state is written first";
        // Clears the request, or the next round's check that Q alone does not quit would see this
        // one.
        engine::Engine::Get().CancelQuit();
    }
    // The platform points at the local saves, so it is removed before that variable goes out of
    // scope.
    engine::Engine::Get().SetPlatform(nullptr);
}

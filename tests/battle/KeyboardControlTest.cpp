// Desktop keys on the real battle scene: key events into Input, as the window sends them.
#include "battle/KeyboardControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/PreferenceStore.h"
#include "engine/audio/Audio.h"
#include "level/LevelController.h"
#include "presentation/PopupAdNotify.h"
#include "presentation/PopupSetting.h"
#include "presentation/SoundController.h"
#include "support/EngineFixture.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Key;

namespace {

class KeyboardControlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Audio::SetSynthesisEnabled(false);
        std::ifstream in(std::string(SS_ASSET_DIR) + "/levels/ExcelLevelDesign.csv");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(text.str(), nullptr, nullptr));
        BattleSceneOptions options;
        options.startLevel = 1;
        BuildBattleScene(options);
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
        for (int i = 0; i < 3 && keys->AnyPopupOpen(); ++i) {
            Press(Key::Escape);
            RunFor(0.8f);
        }
        ASSERT_FALSE(keys->AnyPopupOpen());
        ASSERT_FALSE(gc->popupSetting.Get()->IsShown()) << "Esc closed the codex and opened nothing";
    }
    void TearDown() override {
        engine::Audio::SetSynthesisEnabled(true);
        EngineTest::TearDown();
    }
    void Press(Key k, bool alt = false) {
        engine::KeyEvent e;
        e.key = k;
        e.alt = alt;
        engine::Input::PushKey(e);
        RunFrames(1);
    }
    // One turn: Enter, then the turn plays out.
    bool Turn() {
        int before = gc->AcceptedTaps();
        Press(Key::Enter);
        if (gc->AcceptedTaps() == before) return false;
        return engine::Engine::Get().RunUntil([this] { return gc->completed || !gc->IsFighting(); }, 30.f);
    }
    GameController* gc = nullptr;
    KeyboardControl* keys = nullptr;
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
    Press(Key::Right);  // only one enemy tower: stays on it
    EXPECT_EQ(keys->FocusTower(), 1);

    int turns = 0;
    while (!gc->completed && turns < 10) {
        ASSERT_TRUE(Turn()) << "turn " << turns << " was not accepted";
        ++turns;
        Player* hero = gc->player.Get();
        ASSERT_TRUE(hero && hero->IsAlive) << "the bottom floor is always the weakest on level 1";
    }
    EXPECT_TRUE(gc->completed);
    EXPECT_GE(turns, 2);
}

TEST_F(KeyboardControlTest, EscapeOpensAndClosesSettingsAndNothingReachesAFloorMeanwhile) {
    PopupSetting* settings = gc->popupSetting.Get();
    ASSERT_NE(settings, nullptr);
    Press(Key::Escape);
    EXPECT_TRUE(settings->IsShown());
    int taps = gc->AcceptedTaps();
    Press(Key::Enter);
    Press(Key::Space);
    Press(Key::R);
    RunFor(0.5f);
    EXPECT_EQ(gc->AcceptedTaps(), taps) << "no floor while the settings are open";
    EXPECT_FALSE(gc->isRestarting);

    // M switches the sound the way the panel's switch does, popup or not.
    SoundController* sound = SoundController::Instance();
    ASSERT_NE(sound, nullptr);
    bool music = sound->isBGMOn;
    Press(Key::M);
    EXPECT_NE(sound->isBGMOn, music);
    EXPECT_EQ(engine::PreferenceStore::Get().GetInt(SoundController::kBGMKey, -1), sound->isBGMOn ? 1 : 0);

    Press(Key::Escape);
    EXPECT_FALSE(settings->IsShown());
    EXPECT_TRUE(Turn()) << "closed again, Enter plays";
}

TEST_F(KeyboardControlTest, ANoticeWithoutCloseButtonIgnoresEscape) {
    PopupAdNotify* notice = gc->popupAdNotify.Get();
    ASSERT_NE(notice, nullptr);
    notice->Show("Loading...", false);
    RunFrames(1);
    Press(Key::Escape);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_FALSE(gc->popupSetting.Get()->IsShown());
    notice->Show("The video could not be shown.", true);
    Press(Key::Escape);
    EXPECT_FALSE(notice->IsShown());
}

TEST_F(KeyboardControlTest, RRestartsThroughTheRestartButtonsPath) {
    Press(Key::R);
    EXPECT_TRUE(gc->isRestarting || !gc->HasLevel());
    ASSERT_TRUE(engine::Engine::Get().RunUntil([this] { return gc->HasLevel() && !gc->isRestarting; }, 30.f));
}

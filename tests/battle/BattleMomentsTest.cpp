// The moments around the battle (the win's celebration, the fall before the lose popup, the
// boss overview, first-sight item tips, the beatable-floor marks): each shows something and
// leaves the battle's own steps, their order and their timing as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/BattleScene.h"
#include "battle/DefeatBeat.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "level/LevelController.h"
#include "meta/PopupSkin.h"
#include "presentation/PopupLose.h"
#include "engine/ui/UIImage.h"
#include "presentation/VictoryCelebration.h"
#include "services/AnalyticsLog.h"
#include "support/EngineFixture.h"
#include "support/SimHarness.h"
#include "tools/SimulateTool.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

namespace {

class BattleMomentsTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        LevelController::levelDatas.clear();
    }
    GameController* Open(const std::string& sheet, int level = 1) {
        EXPECT_TRUE(LevelController::ReplaceLevelDatas(sheet));
        BattleSceneOptions o;
        o.startLevel = level;
        GameController* gc = BuildBattleScene(o);
        engine::Engine::Get().RunUntil([] {
            GameController* g = GameController::Instance();
            return g && g->HasLevel();
        }, 30.f);
        RunFor(BattleSceneOptions::kOverviewSeconds);
        return gc;
    }
    // Taps the floor as a player would; true when the battle took it.
    static bool Tap(Floor* floor) {
        SimulateProceed();  // the codex's "got it", as a player presses it
        GameController* gc = GameController::Instance();
        auto point = SimulateTouchPoint(floor);
        if (!gc || !point) return false;
        int before = gc->AcceptedTaps();
        engine::Input::Tap({point->first, point->second});
        RunFrames(1);
        return gc->AcceptedTaps() > before;
    }
    static bool Sent(const std::string& name) {
        const auto& events = AnalyticsLog::SentEvents();
        return std::any_of(events.begin(), events.end(), [&](const AnalyticsEvent& e) { return e.name == name; });
    }
    NoSynthesis noSynthesis;
};

// --- the win ---------------------------------------------------------------------------------

// Frames counted from the tap on the last floor.
struct WinTimeline {
    int won = -1, banner = -1, winEvents = -1, popup = -1, bannerGone = -1, nextLevel = -1;
};

class WinMomentTest : public BattleMomentsTest {
protected:
    WinTimeline PlayToWin(bool celebrate) {
        GameController* gc = Open(Level(1, 4, {"MC,100,SWORD_1,40"}) + Level(2, 4, {"MC,100,SWORD_1,5"}));
        EXPECT_NE(gc, nullptr);
        if (!gc) return {};
        auto* celebration = engine::Scene::Current().FindComponent<VictoryCelebration>();
        EXPECT_NE(celebration, nullptr);
        if (!celebrate) gc->victory = nullptr;
        AnalyticsLog::ClearSentEvents();
        EXPECT_TRUE(Tap(gc->enemyTowers.front().Get()->GetFloor(0)));
        WinTimeline t;
        auto mark = [](int& at, bool now, int frame) {
            if (at < 0 && now) at = frame;
        };
        for (int frame = 1; frame < 60 * 12 && t.nextLevel < 0; ++frame) {
            RunFrames(1);
            gc = GameController::Instance();
            if (!gc) {
                ADD_FAILURE() << "the battle went away";
                return t;
            }
            PopupSkin* skins = gc->popupSkin.Get();
            mark(t.won, gc->Won(), frame);
            mark(t.banner, celebration && celebration->IsShown(), frame);
            mark(t.winEvents, Sent("level_win"), frame);
            mark(t.popup, skins && skins->IsShown(), frame);
            if (t.banner >= 0) mark(t.bannerGone, !celebration->IsShown(), frame);
            if (LevelController::Instance()->CurrentLevel() == 2) t.nextLevel = frame;
            // The player moves on half a second after the popup came up.
            if (t.popup >= 0 && frame == t.popup + 30) {
                if (skins->npcTab.Get() && skins->npcTab.Get()->ActiveSelf()) skins->HideNpc();
                skins->OnNextLevelButtonClick();
            }
        }
        return t;
    }
};

TEST_F(WinMomentTest, TheCelebrationRunsInsideTheWinSecondAndMovesNoStep) {
    WinTimeline plain = PlayToWin(false);
    TearDown();
    SetUp();
    WinTimeline party = PlayToWin(true);

    ASSERT_GE(party.won, 0);
    ASSERT_GE(party.banner, 0) << "the ribbon shows at the last kill";
    ASSERT_GE(party.winEvents, 0);
    ASSERT_GE(party.popup, 0);
    ASSERT_GE(party.nextLevel, 0);
    EXPECT_LE(party.banner, party.won + 1);
    EXPECT_LT(party.banner, party.winEvents) << "the celebration fills the second before the win events";
    EXPECT_NEAR(party.winEvents - party.won, 60, 1) << "the win events and sound come one second after the kill";
    EXPECT_LE(party.winEvents, party.popup) << "then the skin popup";
    EXPECT_EQ(party.bannerGone, party.popup) << "the ribbon makes way for the skin popup";
    EXPECT_LT(party.popup, party.nextLevel);

    // The same steps, as long after the last kill, as a win without any celebration (the kill
    // itself may come a few frames apart between runs: the blood's physics keeps its own clock).
    EXPECT_EQ(party.winEvents - party.won, plain.winEvents - plain.won);
    EXPECT_EQ(party.popup - party.won, plain.popup - plain.won);
    EXPECT_EQ(party.nextLevel - party.won, plain.nextLevel - plain.won);
    EXPECT_EQ(plain.banner, -1);
}

}  // namespace

// --- the fall before the lose popup ------------------------------------------------------------

namespace {

struct LossTimeline {
    int died = -1, veil = -1, popup = -1, failEvents = -1, veilGone = -1;
};

class DefeatBeatTest : public BattleMomentsTest {
protected:
    LossTimeline PlayToLoss(bool beat) {
        GameController* gc = Open(Level(1, 4, {",,SWORD_1,15", "MC,10,SWORD_1,30"}));
        LossTimeline t;
        auto* defeat = engine::Scene::Current().FindComponent<DefeatBeat>();
        if (!gc || !defeat) {
            ADD_FAILURE() << "no battle or no defeat beat";
            return t;
        }
        defeat->SetEnabled(beat);
        AnalyticsLog::ClearSentEvents();
        EXPECT_TRUE(Tap(gc->enemyTowers.front().Get()->GetFloor(0)));
        auto mark = [](int& at, bool now, int frame) {
            if (at < 0 && now) at = frame;
        };
        const engine::Node* veil = defeat->veil.Get() ? defeat->veil.Get()->GetNode() : nullptr;
        for (int frame = 1; frame < 60 * 8; ++frame) {
            RunFrames(1);
            Player* hero = gc->player.Get();
            mark(t.died, hero && !hero->IsAlive, frame);
            mark(t.veil, veil && veil->ActiveInHierarchy(), frame);
            mark(t.popup, gc->popupLose.Get()->IsShown(), frame);
            mark(t.failEvents, Sent("level_fail"), frame);
            if (t.veil >= 0) mark(t.veilGone, !veil->ActiveInHierarchy(), frame);
        }
        return t;
    }
};

TEST_F(DefeatBeatTest, TheFallPlaysInsideTheDeathAndThePopupKeepsItsMoment) {
    LossTimeline plain = PlayToLoss(false);
    TearDown();
    SetUp();
    LossTimeline beat = PlayToLoss(true);
    ASSERT_GE(beat.died, 0);
    ASSERT_GE(beat.popup, 0);
    EXPECT_LE(beat.veil, beat.died + 1) << "the battle darkens from the fatal blow";
    EXPECT_GT(beat.popup - beat.died, 30) << "the hero's fall is seen before the popup";
    EXPECT_GE(beat.veilGone, beat.popup) << "the popup brings its own veil";
    EXPECT_LE(beat.veilGone, beat.popup + 1);
    EXPECT_EQ(beat.popup - beat.died, plain.popup - plain.died) << "the lose popup comes when the death animation ends, beat or not";
    EXPECT_EQ(beat.failEvents, beat.popup);
    EXPECT_EQ(plain.veil, -1);
}

TEST_F(DefeatBeatTest, ARestartClearsTheVeil) {
    GameController* gc = Open(Level(1, 4, {",,SWORD_1,15", "MC,10,SWORD_1,30"}));
    auto* defeat = engine::Scene::Current().FindComponent<DefeatBeat>();
    ASSERT_TRUE(gc && defeat);
    ASSERT_TRUE(Tap(gc->enemyTowers.front().Get()->GetFloor(0)));
    engine::Engine::Get().RunUntil([&] { return !gc->player.Get()->IsAlive; }, 5.f);
    RunFor(0.3f);
    ASSERT_TRUE(defeat->Playing());
    gc->Restart();  // the HUD's restart, before the popup has come
    engine::Engine::Get().RunUntil([&] { return gc->HasLevel() && gc->player.Get() && gc->player.Get()->IsAlive; }, 10.f);
    RunFrames(2);
    EXPECT_FALSE(defeat->Playing());
    EXPECT_FALSE(defeat->veil.Get()->GetNode()->ActiveSelf());
}

}  // namespace

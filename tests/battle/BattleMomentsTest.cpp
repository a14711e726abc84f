// The moments around the battle (the win's celebration, the fall before the lose popup, the
// boss overview, first-sight item tips, the beatable-floor marks): each shows something and
// leaves the battle's own steps, their order and their timing as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/BattleScene.h"
#include "battle/DefeatBeat.h"
#include "battle/BeatableHints.h"
#include "battle/BossDwell.h"
#include "presentation/CameraController.h"
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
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
#include "presentation/TipCard.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIText.h"
#include "engine/render/Camera.h"
#include "meta/PopupEnemyInfo.h"
#include "services/AnalyticsLog.h"
#include "support/EngineFixture.h"
#include "support/SimHarness.h"
#include "tools/SimulateTool.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

namespace {

// Common ground for the suites below. Open builds a battle from sheet text and runs it past the
// overview, Tap plays a floor through the engine's input, and Sent asks the analytics log. Tap
// looks the controller up itself, so it acts on whichever battle is current.
class BattleMomentsTest : public EngineTest {
protected:
    // The level list is a static of LevelController and outlives the scene, so it is emptied here
    // or the next test could start on this one's levels.
    void TearDown() override {
        EngineTest::TearDown();
        LevelController::levelDatas.clear();
    }
    // The sheet is replaced before the scene is built, because the start level comes from that
    // list. The wait ends once a level exists, with 30 seconds as its ceiling; a failed
    // expectation here does not stop the test, so callers check the pointer.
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
        // The counter is compared across one frame, so a press that a popup or the battle's rules
        // turn down gives false even though the input was delivered.
        int before = gc->AcceptedTaps();
        engine::Input::Tap({point->first, point->second});
        RunFrames(1);
        return gc->AcceptedTaps() > before;
    }
    // Looks through the events logged since the last ClearSentEvents. A timeline has to clear the
    // log before its tap, or an older event of the same name would count from frame 1.
    static bool Sent(const std::string& name) {
        const auto& events = AnalyticsLog::SentEvents();
        return std::any_of(events.begin(), events.end(), [&](const AnalyticsEvent& e) { return e.name == name; });
    }
    NoSynthesis noSynthesis;
};

// --- the win ---------------------------------------------------------------------------------

// Frames counted from the tap on the last floor.
struct WinTimeline {
    // -1 stands for not seen. mark writes a field only while it is negative, so the first frame of
    // a step is kept; frames are counted from 1.
    int won = -1, banner = -1, winEvents = -1, popup = -1, bannerGone = -1, nextLevel = -1;
};

class WinMomentTest : public BattleMomentsTest {
protected:
    // Plays level 1 to its win and on into level 2, noting when each step first shows. The run
    // without the celebration is the yardstick for the one with it. If the controller disappears,
    // the steps still to come stay at -1.
    WinTimeline PlayToWin(bool celebrate) {
        // The hero's 100 beats the single 40, so one tap wins the level. Level 2 gives the popup's
        // next button somewhere to go, which is what ends the loop below.
        GameController* gc = Open(Level(1, 4, {"MC,100,SWORD_1,40"}) + Level(2, 4, {"MC,100,SWORD_1,5"}));
        EXPECT_NE(gc, nullptr);
        if (!gc) return {};
        // Found in the scene and not through Screens(), so the pointer still works after the
        // screens' reference is dropped, and the plain run can show that the ribbon stayed away.
        auto* celebration = engine::Scene::Current().FindComponent<VictoryCelebration>();
        EXPECT_NE(celebration, nullptr);
        if (!celebrate) gc->Screens().victory = nullptr;
        AnalyticsLog::ClearSentEvents();
        EXPECT_TRUE(Tap(gc->EnemyTowers().front().Get()->GetFloor(0)));
        WinTimeline t;
        auto mark = [](int& at, bool now, int frame) {
            if (at < 0 && now) at = frame;
        };
        // At 60 frames a second this allows 719 frames, just under 12 seconds. A sequence that
        // hangs ends with nextLevel at -1, which the test's assertion catches.
        for (int frame = 1; frame < 60 * 12 && t.nextLevel < 0; ++frame) {
            RunFrames(1);
            gc = GameController::Instance();
            if (!gc) {
                ADD_FAILURE() << "the battle went away";
                return t;
            }
            PopupSkin* skins = gc->Screens().popupSkin.Get();
            mark(t.won, gc->Won(), frame);
            mark(t.banner, celebration && celebration->IsShown(), frame);
            mark(t.winEvents, Sent("level_win"), frame);
            mark(t.popup, skins && skins->IsShown(), frame);
            // Asked once the ribbon has been seen, since before that a hidden ribbon would count
            // as gone at frame 1. It also covers a null celebration, whose banner stays at -1.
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

// The first half checks the order of steps within the celebrated run, the second half their
// distances against the plain run. The asserts come first because a step that did not happen holds
// -1 and would make the comparisons meaningless.
TEST_F(WinMomentTest, TheCelebrationRunsInsideTheWinSecondAndMovesNoStep) {
    WinTimeline plain = PlayToWin(false);
    // Torn down and set up by hand, so the second run gets a fresh engine and level list inside
    // one test; gtest supplies the outer pair.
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
    // Sixty frames make one second. With the kill at frame 90, for example, the events may come at
    // 149 to 151.
    EXPECT_NEAR(party.winEvents - party.won, 60, 1) << "the win events and sound come one second after the kill";
    EXPECT_LE(party.winEvents, party.popup) << "then the skin popup";
    EXPECT_EQ(party.bannerGone, party.popup) << "the ribbon makes way for the skin popup";
    EXPECT_LT(party.popup, party.nextLevel);

    // The same steps, as long after the last kill, as a win without any celebration (the kill
    // itself may come a few frames apart between runs: the blood's physics keeps its own clock).
    EXPECT_EQ(party.winEvents - party.won, plain.winEvents - plain.won);
    EXPECT_EQ(party.popup - party.won, plain.popup - plain.won);
    EXPECT_EQ(party.nextLevel - party.won, plain.nextLevel - plain.won);
    // Shows that dropping the reference did switch the ribbon off. Had it still appeared, the
    // equalities above would compare two like runs and prove nothing.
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
    // Plays a fight the hero must lose, with the beat's component enabled or disabled. Disabling
    // it leaves the death, the popup and the event in place, so the plain run times the same loss
    // without the beat.
    LossTimeline PlayToLoss(bool beat) {
        // Rows run from the top floor down, so the last row is the ground floor: GetFloor(0) holds
        // the 30, against which the hero's 10 falls.
        GameController* gc = Open(Level(1, 4, {",,SWORD_1,15", "MC,10,SWORD_1,30"}));
        LossTimeline t;
        auto* defeat = engine::Scene::Current().FindComponent<DefeatBeat>();
        if (!gc || !defeat) {
            ADD_FAILURE() << "no battle or no defeat beat";
            return t;
        }
        defeat->SetEnabled(beat);
        AnalyticsLog::ClearSentEvents();
        EXPECT_TRUE(Tap(gc->EnemyTowers().front().Get()->GetFloor(0)));
        auto mark = [](int& at, bool now, int frame) {
            if (at < 0 && now) at = frame;
        };
        const engine::Node* veil = defeat->veil.Get() ? defeat->veil.Get()->GetNode() : nullptr;
        // There is no early exit, as the veil may go a frame after the popup comes; the full 479
        // frames are watched.
        for (int frame = 1; frame < 60 * 8; ++frame) {
            RunFrames(1);
            Player* hero = gc->Hero();
            mark(t.died, hero && !hero->IsAlive, frame);
            mark(t.veil, veil && veil->ActiveInHierarchy(), frame);
            mark(t.popup, gc->Screens().popupLose.Get()->IsShown(), frame);
            mark(t.failEvents, Sent("level_fail"), frame);
            if (t.veil >= 0) mark(t.veilGone, !veil->ActiveInHierarchy(), frame);
        }
        return t;
    }
};

// Two losses on the same sheet, the beat off and then on. The distance from death to popup must be
// equal in both, which shows that the beat fills time that was already there.
TEST_F(DefeatBeatTest, TheFallPlaysInsideTheDeathAndThePopupKeepsItsMoment) {
    LossTimeline plain = PlayToLoss(false);
    TearDown();
    SetUp();
    LossTimeline beat = PlayToLoss(true);
    ASSERT_GE(beat.died, 0);
    ASSERT_GE(beat.popup, 0);
    EXPECT_LE(beat.veil, beat.died + 1) << "the battle darkens from the fatal blow";
    EXPECT_GT(beat.popup - beat.died, 30) << "the hero's fall is seen before the popup";
    // This also proves that the veil appeared at all, since veilGone stays at -1 until the veil
    // has been seen.
    EXPECT_GE(beat.veilGone, beat.popup) << "the popup brings its own veil";
    EXPECT_LE(beat.veilGone, beat.popup + 1);
    EXPECT_EQ(beat.popup - beat.died, plain.popup - plain.died) << "the lose popup comes when the death animation ends, beat or not";
    EXPECT_EQ(beat.failEvents, beat.popup);
    EXPECT_EQ(plain.veil, -1);
}

// Restarts in the middle of the fall, before the popup that otherwise takes over from the beat.
// The beat has to end with the old level, or the new battle would start darkened.
TEST_F(DefeatBeatTest, ARestartClearsTheVeil) {
    GameController* gc = Open(Level(1, 4, {",,SWORD_1,15", "MC,10,SWORD_1,30"}));
    auto* defeat = engine::Scene::Current().FindComponent<DefeatBeat>();
    ASSERT_TRUE(gc && defeat);
    ASSERT_TRUE(Tap(gc->EnemyTowers().front().Get()->GetFloor(0)));
    engine::Engine::Get().RunUntil([&] { return !gc->Hero()->IsAlive; }, 5.f);
    // About 18 frames into the fall. The test above wants more than 30 between death and popup, so
    // the beat is still running here.
    RunFor(0.3f);
    ASSERT_TRUE(defeat->Playing());
    gc->Level().Restart();  // the HUD's restart, before the popup has come
    // The old hero is dead, so a living one means that the level has been built again.
    engine::Engine::Get().RunUntil([&] { return gc->HasLevel() && gc->Hero() && gc->Hero()->IsAlive; }, 10.f);
    RunFrames(2);
    EXPECT_FALSE(defeat->Playing());
    EXPECT_FALSE(defeat->veil.Get()->GetNode()->ActiveSelf());
}

}  // namespace

// --- which floors can be beaten ------------------------------------------------------------------

namespace {

class BeatableHintsTest : public BattleMomentsTest {};

// Reads the cues with the marks on, then off, then on again after a win that raises the hero's
// strength. Only an enemy strictly weaker than the hero counts as beatable.
TEST_F(BeatableHintsTest, EveryEnemyBadgeSaysWhetherTheHeroCanBeatItNow) {
    // The hero has 20; the nearest tower holds 8, 20 and 35 on its floors, the second 15.
    GameController* gc = Open(Level(1, 6, {",,SWORD_1,35,,", "BONUS_SWORD_3,5,SWORD_1,20,,", "MC,20,SWORD_1,8,SWORD_1,15"}));
    ASSERT_NE(gc, nullptr);
    RunFrames(1);
    Tower* near = gc->EnemyTowers().at(0).Get();
    Tower* far = gc->EnemyTowers().at(1).Get();
    struct Case {
        const char* what;
        Entity* who;
        BeatableHints::Cue cue;
    };
    auto first = [](Tower* t, int floor) { return t->GetFloor(floor)->Enemies().front(); };
    // The pointers are gathered while the towers are whole and used again with the marks off,
    // which works because no floor is played in between. Against the hero's 20, the 8 and the 15
    // are beatable; an equal 20 and the 35 are not.
    const Case cases[] = {
        {"weaker", first(near, 0), BeatableHints::Cue::BEATABLE},
        {"as strong: the hero would fall", first(near, 1), BeatableHints::Cue::NOT_YET},
        {"stronger", first(near, 2), BeatableHints::Cue::NOT_YET},
        {"the farther tower is judged too", first(far, 0), BeatableHints::Cue::BEATABLE},
        {"an item is no enemy", gc->MyTower()->GetFloor(1)->Enemies().front(), BeatableHints::Cue::NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(BeatableHints::Shown(c.who), c.cue) << c.what;

    // The plate carries the cue too, and gets its own colour back when the marks are off.
    auto plateColour = [](Entity* e) { return e->strengthText.Get()->GetNode()->GetComponent<engine::SpriteRenderer>()->shapes[0].fill; };
    EXPECT_EQ(plateColour(first(near, 0)), BeatableHints::kBeatablePlate);
    EXPECT_EQ(plateColour(first(near, 2)), BeatableHints::kStrongerPlate);
    const engine::Color heroPlate = gc->Hero()->strengthText.Get()->GetNode()->GetComponent<engine::SpriteRenderer>()->shapes[0].fill;
    PPrefWrapper::SetInt(GameConstant::PPrefKey::HintColours, 0);
    RunFrames(1);
    for (const Case& c : cases) EXPECT_EQ(BeatableHints::Shown(c.who), BeatableHints::Cue::NONE) << c.what << ", marks off";
    EXPECT_NE(plateColour(first(near, 0)), BeatableHints::kBeatablePlate);
    EXPECT_EQ(plateColour(first(near, 0)), plateColour(first(far, 0))) << "every enemy plate back to one colour";
    EXPECT_NE(plateColour(first(near, 0)), heroPlate);
    // The marks go back on, or the last part would read NONE for both floors.
    PPrefWrapper::SetInt(GameConstant::PPrefKey::HintColours, 1);

    // The cue follows the hero's strength: after taking the 8 he has 28 and the 20 is beatable.
    ASSERT_TRUE(Tap(near->GetFloor(0)));
    engine::Engine::Get().RunUntil([&] { return !gc->IsFighting(); }, 20.f);
    RunFrames(1);
    ASSERT_EQ(gc->Hero()->strength, 28);
    // The beaten floor is gone and those above have moved down one index, so floor 0 is the former
    // floor 1. 20 + 8 makes 28, above the 20 and still below the 35.
    EXPECT_EQ(BeatableHints::Shown(first(near, 0)), BeatableHints::Cue::BEATABLE) << "the 20, now at the bottom";
    EXPECT_EQ(BeatableHints::Shown(first(near, 1)), BeatableHints::Cue::NOT_YET) << "the 35";
}

// The falling enemy's badge empties before the enemy is gone: its mark goes with the number.
TEST_F(BeatableHintsTest, NoMarkStandsOnAnEmptiedBadge) {
    GameController* gc = Open(Level(1, 4, {"MC,100,SWORD_1,40"}) + Level(2, 4, {"MC,100,SWORD_1,5"}));
    ASSERT_NE(gc, nullptr);
    Entity* foe = gc->EnemyTowers().front().Get()->GetFloor(0)->Enemies().front();
    // The foe may be destroyed while the loop runs, so it is followed through a Ref, whose Get()
    // then gives null; the raw pointer is not used after the tap.
    engine::Ref<Entity> foeRef(foe);
    RunFrames(1);
    ASSERT_EQ(BeatableHints::Shown(foe), BeatableHints::Cue::BEATABLE);
    ASSERT_TRUE(Tap(gc->EnemyTowers().front().Get()->GetFloor(0)));
    int emptied = 0;
    for (int frame = 0; frame < 120 && foeRef.Get(); ++frame) {
        RunFrames(1);
        Entity* e = foeRef.Get();
        if (!e || !e->strengthText.Get() || !e->strengthText.Get()->text.empty()) continue;
        ++emptied;
        EXPECT_EQ(BeatableHints::Shown(e), BeatableHints::Cue::NONE) << "frame " << frame;
    }
    // Without this count the test would pass even if no frame with an empty badge had been met.
    EXPECT_GT(emptied, 0) << "the badge was seen empty";
}

}  // namespace

// --- items explained on first sight ----------------------------------------------------------------

namespace {

// Helpers for the tip card and its saved record. The codex can stand in the card's way, so a test
// either records the enemy kinds as known before Open or closes the codex itself.
class ItemTipsTest : public BattleMomentsTest {
protected:
    static TipCard* Card() { return engine::Scene::Current().FindComponent<TipCard>(); }
    static std::string CardText() {
        TipCard* c = Card();
        return c && c->bodyText.Get() ? c->bodyText.Get()->Text() : "";
    }
    static void CloseCodex() {
        if (auto* codex = GameController::Instance()->Screens().popupEnemyInfo.Get(); codex && codex->IsShown()) codex->Close();
        RunFrames(1);
    }
    static std::string Stored() { return PPrefWrapper::GetString(GameConstant::PPrefKey::ShowedItemTips); }
};

// Level 1 has a sword on the floor above the hero and armour one floor higher. Level 2 has a sword
// with another suffix and number, to show that the kind is remembered and not the single item.
const std::string kItems = Level(1, 4, {"BONUS_ARMOR_1,60,SWORD_1,40", "BONUS_SWORD_3,50,SWORD_1,20", "MC,10,SWORD_1,5"}) +
                           Level(2, 4, {"BONUS_SWORD_4,70,,", "MC,10,SWORD_1,5"});

// Goes through level 1's two kinds, then opens level 2 as a later run would. The record drops the
// numeric suffix: BONUS_SWORD_3 is stored as BONUS_SWORD, which is why BONUS_SWORD_4 brings up no
// card at the end.
TEST_F(ItemTipsTest, EachItemKindIsExplainedOnceAndRemembered) {
    const std::string codexBefore = "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]";
    PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo, codexBefore);
    GameController* gc = Open(kItems);
    ASSERT_NE(gc, nullptr);
    RunFrames(1);
    ASSERT_TRUE(Card() && Card()->IsShown()) << "once the overview is over";
    EXPECT_EQ(Card()->ShownKey(), "TIP_SWORD") << "the lowest item first";
    EXPECT_EQ(CardText(), "Tap it: +50 strength.");
    EXPECT_EQ(Stored(), R"(["BONUS_SWORD"])") << "stored as it shows";
    // Its button closes it; the next kind follows at once.
    engine::Node* button = Card()->GetNode()->Find("Panel/CloseButton");
    ASSERT_NE(button, nullptr);
    RunFor(0.6f);  // past the pop-in
    engine::Rect r = button->GetComponent<engine::UIElement>()->CanvasRect();
    engine::Input::Tap({r.x + r.w / 2, r.y + r.h / 2});
    RunFrames(2);
    ASSERT_TRUE(Card()->IsShown());
    EXPECT_EQ(CardText(), "Tap it: armour 60 absorbs blows first.");
    EXPECT_EQ(Stored(), R"(["BONUS_SWORD","BONUS_ARMOR"])");
    Card()->Close();
    RunFrames(2);
    EXPECT_FALSE(Card()->IsShown()) << "nothing else new";
    EXPECT_EQ(PPrefWrapper::GetString(GameConstant::PPrefKey::ShowedEnemyInfo), codexBefore) << "the codex's record is its own";

    // The next level's sword is another sword, and a new scene (the next run) remembers.
    TearDown();
    SetUp();
    // Both records are written again after the fresh setup, as a later run would find them saved.
    PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedItemTips, R"(["BONUS_SWORD","BONUS_ARMOR"])");
    PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo, codexBefore);
    ASSERT_NE(Open(kItems, 2), nullptr);
    RunFor(1.f);
    EXPECT_FALSE(Card()->IsShown());
}

// The text depends on the item's kind and, for most of these, its number. The star strike uses its
// 30 twice, while the dragon's text speaks of 10% and leaves the sheet's 0 out.
TEST_F(ItemTipsTest, TheCardSaysWhatTappingDoesWithTheItemsNumber) {
    struct Case {
        const char* item;
        std::string key, text;
    };
    const Case cases[] = {
        {"BONUS_SWORD_4,120", "TIP_SWORD", "Tap it: +120 strength."},
        {"BONUS_ARMOR_2,75", "TIP_ARMOR", "Tap it: armour 75 absorbs blows first."},
        {"SPELL_STAR_STRIKE,30", "TIP_STAR_STRIKE",
         "Tap it: stars hit every enemy of the nearest tower for 30; you gain 30 and the strength of all they fell."},
        {"PET_DRAGON_1,0", "TIP_PET",
         "Tap the egg: a dragon hatches and strikes before each of your blows, for 10% of your strength."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        TearDown();
        SetUp();
        GameController* gc = Open(Level(1, 4, {std::string(c.item) + ",SWORD_1,40", "MC,10,SWORD_1,5"}));
        ASSERT_NE(gc, nullptr);
        CloseCodex();
        CloseCodex();  // one entry per check; the item's own may follow the sword's
        RunFrames(1);
        ASSERT_TRUE(Card()->IsShown());
        EXPECT_EQ(Card()->ShownKey(), c.key);
        EXPECT_EQ(CardText(), c.text);
    }
}

// The card gives way to the codex and to a running turn. Its record is written when it shows, not
// when it falls due, so a card that is still waiting is not lost.
TEST_F(ItemTipsTest, TheCardWaitsForTheCodexAndForTheTurn) {
    GameController* gc = Open(kItems);  // nothing introduced: the codex opens first
    ASSERT_NE(gc, nullptr);
    RunFrames(3);
    ASSERT_TRUE(gc->Screens().popupEnemyInfo.Get()->IsShown());
    EXPECT_FALSE(Card()->IsShown()) << "never over the codex";
    EXPECT_EQ(Stored(), "") << "nothing recorded while it waits";
    // A tap in the same frame the codex closes starts the turn; the card waits for its end.
    gc->Screens().popupEnemyInfo.Get()->Close();
    // Pressed by hand and not through Tap(), which would call SimulateProceed first; here the
    // codex's close and the tap have to fall in the same frame.
    auto point = SimulateTouchPoint(gc->EnemyTowers().front().Get()->GetFloor(0));
    ASSERT_TRUE(point);
    int before = gc->AcceptedTaps();
    engine::Input::Tap({point->first, point->second});
    RunFrames(1);
    EXPECT_EQ(gc->AcceptedTaps(), before + 1) << "the player's tap is never eaten by a card";
    EXPECT_FALSE(Card()->IsShown());
    // RunUntil stops at the first frame where the fight is over, so the check after it looks at
    // that very frame.
    engine::Engine::Get().RunUntil([&] { return !gc->IsFighting(); }, 20.f);
    EXPECT_FALSE(Card()->IsShown()) << "not in the turn's last frame";
    RunFrames(1);
    EXPECT_TRUE(Card()->IsShown()) << "then, in the quiet after it";
}

TEST_F(ItemTipsTest, AnUnreadableRecordReadsAsNothingShownAndIsRewritten) {
    PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo, "[0,7]");
    // This is valid JSON but an object where a list is expected. Although it names BONUS_SWORD,
    // the sword counts as unseen: the card shows and the record becomes a list with one entry.
    PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedItemTips, R"({"BONUS_SWORD":1})");
    ASSERT_NE(Open(kItems), nullptr);
    RunFrames(1);
    ASSERT_TRUE(Card()->IsShown());
    EXPECT_EQ(Stored(), R"(["BONUS_SWORD"])");
}

}  // namespace

// --- the boss overview ------------------------------------------------------------------------------

namespace {

class BossDwellTest : public BattleMomentsTest {
protected:
    void SetUp() override {
        BattleMomentsTest::SetUp();
        // Every kind introduced: no codex popup in the way.
        PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo, "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]");
    }
    static BossDwell* Dwell() { return engine::Scene::Current().FindComponent<BossDwell>(); }
    static std::string Stored() { return PPrefWrapper::GetString(GameConstant::PPrefKey::ShowedBossLevels); }
};

// The hero has 100, so the Lich King's 400 is under five times his strength and he is dwelt on for
// his kind. The 30 and the 10 below him are both beatable, which the taps need.
const std::string kBossLevel = Level(1, 4, {",,LICH_KING,400", ",,SWORD_1,30", "MC,100,SWORD_1,10"}) +
                               Level(2, 4, {"MC,100,SWORD_1,5"});

TEST_F(BossDwellTest, WhatCountsAsABoss) {
    struct Case {
        const char* what;
        std::string rows;
        int strength;  // the dwelt-on occupant's, 0: no dwell
    };
    // The hero has 100 in each case, so a plain enemy counts from 500 up, 500 included. On the
    // shared floor the 900 passes that limit, yet the 600 is chosen, because a boss kind goes
    // before mere strength.
    const Case cases[] = {
        {"a boss kind, however weak", ",,NINE_TAIL,50", 50},
        {"five times the hero's strength", ",,SWORD_1,500", 500},
        {"just under five times", ",,SWORD_1,499", 0},
        {"the boss kind before a bigger plain one", ",,SWORD_3/SPIDER,900/600", 600},
        {"an item is no boss", "BONUS_SWORD_3,900,SWORD_1,5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GameController* gc = Open(Level(1, 4, {c.rows, "MC,100,SWORD_1,10"}));
        ASSERT_NE(gc, nullptr);
        Entity* boss = BossDwell::FindBoss(gc->Hero());
        EXPECT_EQ(boss ? boss->strength : 0, c.strength);
        RunFrames(2);
        EXPECT_EQ(Dwell()->Dwelling(), c.strength != 0);
    }
}

// Follows one dwell from its start to a skip, then restarts the level to see that it does not
// return. The level is recorded as the dwell starts, so a skipped one still counts as shown.
TEST_F(BossDwellTest, TheOverviewDwellsOnceThenGivesPlayBack) {
    GameController* gc = Open(kBossLevel);
    ASSERT_NE(gc, nullptr);
    CameraController* cam = CameraController::Instance();
    RunFrames(2);
    ASSERT_TRUE(Dwell()->Dwelling()) << "right after the overview";
    ASSERT_NE(Dwell()->Focus(), nullptr);
    EXPECT_EQ(Dwell()->Focus()->entityType, EntityType::LICH_KING);
    EXPECT_EQ(Dwell()->nameText.Get()->Text(), "Lich King");
    EXPECT_EQ(Dwell()->numberText.Get()->text, "400");
    EXPECT_EQ(Stored(), "[1]");
    RunFor(BossDwell::kGlideSeconds);
    const engine::Vec3 boss = Dwell()->Focus()->Position();
    EXPECT_NEAR(cam->CameraPosition().x, boss.x, 1e-3f) << "on the boss";
    EXPECT_GT(cam->CameraPosition().y, boss.y);
    EXPECT_NEAR(cam->OrthographicSize(), BossDwell::kFocusSize, 1e-3f) << "closer";
    RunFrames(1);
    const engine::Vec3 held = cam->CameraPosition();

    // No turn during the dwell: a tap on a playable floor in view only skips it.
    Floor* open = gc->EnemyTowers().front().Get()->GetFloor(1);
    engine::Vec2 point = engine::Camera::Main()->WorldToScreenPoint(open->GetNode()->Position().xy() + engine::Vec2{0.f, 0.8f});
    ASSERT_TRUE(point.x > 0.f && point.x < 540.f && point.y > 0.f && point.y < 960.f) << "in view";
    // Shows that the battle's own rules would take this floor now, so the unchanged tap count
    // afterwards is the dwell's doing.
    ASSERT_EQ(gc->JudgeTap(open), GameController::TapVerdict::ACCEPTED) << "a floor that would play";
    int before = gc->AcceptedTaps();
    engine::Input::Tap(point);
    RunFrames(1);
    EXPECT_EQ(gc->AcceptedTaps(), before);
    EXPECT_FALSE(gc->IsFighting());
    EXPECT_FALSE(Dwell()->Dwelling());
    EXPECT_FALSE(Dwell()->caption.Get()->ActiveSelf());
    EXPECT_NEAR(cam->CameraPosition().x, cam->originPosition.x, 1e-4f) << "back where play left it, at once";
    EXPECT_NEAR(cam->CameraPosition().y, cam->TargetFraming().y, 1e-4f) << "on the play framing";
    EXPECT_NEAR(cam->OrthographicSize(), cam->TargetFraming().size, 1e-4f);
    // The two heights differ, so the checks above do show a move back and are not met by a camera
    // that stayed where it was.
    EXPECT_NE(held.y, cam->CameraPosition().y);
    EXPECT_TRUE(Tap(gc->EnemyTowers().front().Get()->GetFloor(0))) << "the next tap plays";

    // The same level again (a restart, or the next run): no dwell.
    engine::Engine::Get().RunUntil([&] { return !gc->IsFighting(); }, 20.f);
    gc->Level().Restart();
    engine::Engine::Get().RunUntil([&] { return gc->HasLevel() && gc->Hero() && gc->AcceptedTaps() >= 0; }, 10.f);
    // The first dwell was up two frames after its overview, so half a second past this one is
    // ample to see another start.
    RunFor(BattleSceneOptions::kOverviewSeconds + 0.5f);
    EXPECT_FALSE(Dwell()->Dwelling());
    EXPECT_EQ(Stored(), "[1]");
}

// The counterpart of the skip, with no input during the dwell. When it runs out the camera hold
// must be released and the framing active again, or play would resume with the view still on the
// boss.
TEST_F(BossDwellTest, UntouchedTheDwellEndsByItselfOnThePlayFraming) {
    GameController* gc = Open(kBossLevel);
    ASSERT_NE(gc, nullptr);
    CameraController* cam = CameraController::Instance();
    RunFrames(2);
    ASSERT_TRUE(Dwell()->Dwelling());
    RunFor(BossDwell::kGlideSeconds + BossDwell::kHoldSeconds + BossDwell::kReturnSeconds + 0.1f);
    EXPECT_FALSE(Dwell()->Dwelling());
    EXPECT_FALSE(cam->Holding());
    EXPECT_TRUE(cam->FramingActive());
    EXPECT_NEAR(cam->CameraPosition().x, cam->originPosition.x, 1e-4f);
    EXPECT_NEAR(cam->CameraPosition().y, cam->TargetFraming().y, 1e-3f);
    EXPECT_NEAR(cam->OrthographicSize(), cam->TargetFraming().size, 1e-3f);
    EXPECT_TRUE(Tap(gc->EnemyTowers().front().Get()->GetFloor(0)));
}

// simulate passes the dwell as a player who taps through it: every tap and value it reports is
// the one of a run where the boss was already shown.
TEST_F(BossDwellTest, SimulateReportsTheSameRunWithOrWithoutTheDwell) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ss-boss-" + std::to_string(::getpid()));
    const fs::path sheet = dir / "boss.csv";
    fs::create_directories(dir);
    std::ofstream(sheet) << kBossLevel;
    // Writes a preferences file, runs the tool on it and returns the parsed report. The two files
    // differ in one key, ShowedBossLevels, and the seed is the same, so a difference between the
    // reports points to the dwell.
    auto run = [&](bool shownBefore) {
        const fs::path data = dir / (shownBefore ? "shown" : "fresh");
        fs::remove_all(data);
        fs::create_directories(data);
        // Left without its closing brace so that the second key can be appended; the brace is
        // added as the file is written.
        std::string prefs = R"({"ShowedEnemyInfo":"[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]")";
        if (shownBefore) prefs += R"(,"ShowedBossLevels":"[1]")";
        std::ofstream(data / "prefs.json") << prefs << "}";
        SimulateOptions o;
        o.sheet = sheet.string();
        o.level = 1;
        o.taps = "w0.4,e1,e0,w1,e0";  // the floor above the bottom one is in view during the dwell
        o.dataDir = data.string();
        o.seed = 7;
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulate(o, out, err), 0) << err.str();
        // The engine and the preference store are shared by the whole process, so both are put
        // back before the second run opens its own folder and before the folders are deleted.
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        return nlohmann::json::parse(out.str());
    };
    nlohmann::json dwelt = run(false);
    nlohmann::json plain = run(true);
    fs::remove_all(dir);
    EXPECT_EQ(dwelt["taps"], plain["taps"]);
    EXPECT_EQ(dwelt["outcome"], plain["outcome"]);
    EXPECT_EQ(dwelt["hero"], plain["hero"]);
    EXPECT_EQ(dwelt["enemyTowers"], plain["enemyTowers"]);
    EXPECT_EQ(dwelt["events"], plain["events"]);
    EXPECT_EQ(dwelt["simSeconds"], plain["simSeconds"]);
    // The script has five entries and five must be accepted. Without this count, two runs that
    // refused the same taps would also compare as equal.
    int accepted = 0;
    for (auto& t : dwelt["taps"]) accepted += t["accepted"].get<bool>();
    EXPECT_EQ(accepted, 5) << "the taps all played";
}

}  // namespace

// The guided first fight, on the real tutorial scene: which taps count, its analytics, the
// repeating hint and the ending.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/BattleLayout.h"
#include "battle/KeyboardControl.h"
#include "battle/TutorialCast.h"
#include "battle/TutorialController.h"
#include "battle/TutorialScene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/PreferenceStore.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Utils.h"
#include "meta/Chatbox.h"
#include "meta/NPC.h"
#include "meta/TextInputEffect.h"
#include "meta/WorldBubble.h"
#include "presentation/Intro.h"
#include "presentation/PopupLose.h"
#include "presentation/PopupSetting.h"
#include "services/AnalyticsLog.h"
#include "support/EngineFixture.h"
#include "support/SimHarness.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

namespace {

// Drives the tutorial from its opening hint to the loading of the battle, checking which taps
// count, what is sent to analytics, when the hint hand returns and what the drawings cover. The
// fixture fixes the clock, stores the first-day preference and builds the scene; tests then tap
// floors directly and let engine time run. A turn has to be over before the next tap can count, so
// nearly every test alternates OnTap with WaitForTurn. The geometry tests share helpers that turn
// plates, hand and bubble into screen rectangles and look for overlaps.
constexpr int64_t kNow = 1798000000;

// Events go to more than one service, so only the platform's copy is counted: one event sent gives
// 1.
int CountEvents(const std::string& name) {
    int n = 0;
    for (const auto& e : AnalyticsLog::SentEvents()) n += e.name == name && e.service == AnalyticsLog::kPlatform;
    return n;
}
// rfind with position 0 can match only at the very start, which makes it a starts-with test. It
// catches events a test does not know by name.
int CountPrefix(const std::string& prefix) {
    int n = 0;
    for (const auto& e : AnalyticsLog::SentEvents()) n += e.name.rfind(prefix, 0) == 0 && e.service == AnalyticsLog::kPlatform;
    return n;
}

// A missing character or bubble counts as not shown, so the callers need no null checks of their
// own.
bool ChatShown(NPC* c) { return c && c->chatBox.Get() && c->chatBox.Get()->IsShown(); }
// Returns the full line the bubble is going to write, not the part typed so far, so a test can
// compare it while the typing still runs. Any missing link gives an empty string.
std::string ChatText(NPC* c) {
    Chatbox* box = c ? c->chatBox.Get() : nullptr;
    TextInputEffect* text = box ? box->text.Get() : nullptr;
    return text ? text->Target() : std::string();
}

// Every test starts with an empty event list and a fixed clock. The controller is held through a
// Ref and read again with T() after time has passed, while the hint and focus checks accept a null
// floor.
class TutorialTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AnalyticsLog::ClearSentEvents();
        // With the time fixed, whether the stored first day is today does not depend on when the
        // tests run.
        Utils::SetClockForTests(kNow);
        // GameScene becomes a single named node, so a test can tell that the ending loaded it
        // without building a battle.
        engine::SceneManager::Register("GameScene", [] { engine::Node::Create("battle-after-tutorial"); });
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The clock and the event list are shared by the whole process, so both are put back for
        // the tests that follow.
        Utils::SetClockForTests(std::nullopt);
        AnalyticsLog::ClearSentEvents();
    }
    // Builds the tutorial on a level whose rows are given top first, and waits for its
    // opening transition and the first hand.
    TutorialController* Start(const std::vector<std::string>& rows, bool day0 = true) {
        // The first day is put one minute or three days (3 * 86400 s) before the fixed now. It is
        // stored before the scene is built, so the controller cannot start without it.
        PPrefWrapper::SetInt(GameConstant::PPrefKey::Day0, Utils::Day0Value(day0 ? kNow - 60 : kNow - 3 * 86400));
        TutorialController* t = BuildTutorialScene(Level(1, 4, rows));
        // An ASSERT cannot be used in a function that returns a value, so this only records the
        // failure; the caller still gets the null pointer.
        EXPECT_NE(t, nullptr);
        tutorial = t;
        RunFor(1.5f);
        return t;
    }
    // Gives the controller as it is now, or null once it is gone, which is why the wait below
    // tests it first.
    TutorialController* T() { return tutorial.Get(); }
    // Returns at once when no turn is running, so it has to follow an accepted tap to mean that a
    // turn has ended. False means that time ran out or the controller is gone.
    bool WaitForTurn(float seconds = 10.f) {
        return engine::Engine::Get().RunUntil([this] { return T() && !T()->IsFighting(); }, seconds);
    }
    static bool HandShown(Floor* f) { return f && f->handTutorial.Get() && f->handTutorial.Get()->ActiveSelf(); }
    static bool FocusShown(Floor* f) { return f && f->focusHighlight.Get() && f->focusHighlight.Get()->ActiveSelf(); }

    engine::Ref<TutorialController> tutorial;
    NoSynthesis noSynthesis;
};

// The numbers are winnable only from the bottom up: 10 beats 5 and becomes 15, which beats 12.
// Starting with the 12 would kill the hero.
const std::vector<std::string> kTwoFloors = {",,SWORD_1,12", "MC,10,SWORD_1,5"};
// One more step of the same ladder: 10 + 5 = 15, 15 + 12 = 27, and 27 beats 20. After two turns
// there is still a floor to guide to, which the hint tests need.
const std::vector<std::string> kThreeFloors = {",,SWORD_1,20", ",,SWORD_1,12", "MC,10,SWORD_1,5"};

// Hana's node is a child of the floor she stands on, so she moves with it when the hero's tower
// changes.
TEST_F(TutorialTest, OpensPointingAtTheBottomEnemyFloorWithHanaTalking) {
    TutorialController* t = Start(kTwoFloors);
    Floor* guided = t->GuidedFloor();
    ASSERT_NE(guided, nullptr);
    EXPECT_EQ(guided, t->EnemyTowers().front().Get()->GetFloor(0));
    EXPECT_TRUE(HandShown(guided));
    EXPECT_TRUE(FocusShown(guided));
    NPC* hana = t->hanaNPC.Get();
    ASSERT_NE(hana, nullptr);
    EXPECT_TRUE(ChatShown(hana));
    EXPECT_EQ(ChatText(hana), t->translate("TUTO_HANA"));
    EXPECT_EQ(hana->GetNode()->GetParent(), t->MyTower()->GetFloor(1)->GetNode()) << "on the player's floor 1";
    EXPECT_FALSE(ChatShown(t->dakuraNPC.Get()));
    EXPECT_EQ(t->Captive(), nullptr) << "the controller's own captive stays empty";
}

TEST_F(TutorialTest, OnlyTheGuidedFloorTakesATap) {
    TutorialController* t = Start(kTwoFloors);
    Tower* mine = t->MyTower();
    Tower* enemy = t->EnemyTowers().front().Get();
    struct Case { const char* what; Floor* floor; };
    const Case cases[] = {
        {"the hero's own floor", mine->GetFloor(0)},
        {"Hana's floor", mine->GetFloor(1)},
        {"the enemy floor above the guided one", enemy->GetFloor(1)},
    };
    for (const auto& c : cases) {
        // The tap before has hidden the bubble, so it is shown again each time; otherwise the
        // later cases would pass without proving anything.
        t->hanaNPC.Get()->ShowText("again", true);
        c.floor->OnTap();
        RunFrames(2);
        EXPECT_EQ(t->AcceptedTaps(), 0) << c.what;
        EXPECT_FALSE(t->IsFighting()) << c.what;
        EXPECT_FALSE(ChatShown(t->hanaNPC.Get())) << c.what << ": every tap hides Hana's bubble";
        EXPECT_TRUE(HandShown(t->GuidedFloor())) << c.what;
    }
    // Checked before the guided floor is tapped, so it covers the refused taps alone.
    EXPECT_EQ(CountPrefix("d0_tutorial_step"), 0);
    Floor* guided = t->GuidedFloor();
    guided->OnTap();
    EXPECT_EQ(t->AcceptedTaps(), 1);
    EXPECT_FALSE(HandShown(guided));
    EXPECT_FALSE(FocusShown(guided));
    EXPECT_FALSE(t->tutorialRibbon.Get()->ActiveSelf()) << "the banner goes with the first real tap";
}

TEST_F(TutorialTest, StepEventsOnTheFirstDayOnly) {
    for (bool day0 : {true, false}) {
        // Both passes share one process. The engine, the stored preferences and the sent events
        // are all cleared, or the first-day pass would leave its completed steps to the second.
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        AnalyticsLog::ClearSentEvents();
        TutorialController* t = Start(kTwoFloors, day0);
        t->GuidedFloor()->OnTap();
        ASSERT_TRUE(WaitForTurn()) << day0;
        // The very next tap, while the cleared floor may still be shrinking away, goes to the
        // floor that is left.
        Floor* last = T()->GuidedFloor();
        // The guided floor must already be the one left standing, not the emptied one that may
        // still be in the tower.
        ASSERT_NE(last, nullptr);
        EXPECT_FALSE(last->IsEmpty());
        last->OnTap();
        EXPECT_EQ(T()->AcceptedTaps(), 2) << day0;
        EXPECT_TRUE(T()->Completed()) << "the last floor's tap completes the tutorial";
        EXPECT_EQ(CountEvents("d0_tutorial_step1"), day0 ? 1 : 0);
        EXPECT_EQ(CountEvents("d0_tutorial_step2"), day0 ? 1 : 0);
        // The prefix count shows that no step event beyond the two above was sent, and none at all
        // after the first day.
        EXPECT_EQ(CountPrefix("d0_tutorial_step"), day0 ? 2 : 0) << "nothing else";
    }
}

TEST_F(TutorialTest, HintHandRepeatsAndItsEventsStopAfterTheTwelfth) {
    TutorialController* t = Start(kThreeFloors);
    t->GuidedFloor()->OnTap();
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(t->HintLoopsStarted(), 1);
    Floor* guided = t->GuidedFloor();
    RunFor(4.8f);
    EXPECT_FALSE(HandShown(guided)) << "not before 5 s";
    RunFor(0.4f);
    EXPECT_TRUE(HandShown(guided));
    EXPECT_EQ(CountEvents("d0_guide_hand_1"), 1);
    RunFor(1.3f);
    EXPECT_FALSE(HandShown(guided)) << "shown for 1.25 s";

    // Moving the counter to 11 saves waiting through ten more hints. Two more fall within the next
    // 10 s, the twelfth with an event and the thirteenth without, so the total is two events:
    // hints 1 and 12.
    t->showTutorialHandTime = 11;
    RunFor(10.f);
    EXPECT_EQ(t->showTutorialHandTime, 13);
    EXPECT_EQ(CountEvents("d0_guide_hand_12"), 1);
    EXPECT_EQ(CountEvents("d0_guide_hand_13"), 0) << "the thirteenth hint sends nothing";
    EXPECT_EQ(CountPrefix("d0_guide_hand_"), 2);
}

TEST_F(TutorialTest, EveryFinishedTurnStartsAnotherHintLoop) {
    TutorialController* t = Start(kThreeFloors);
    for (int turn = 0; turn < 2; ++turn) {
        // The first pass goes straight through, as no turn runs yet; the second waits for the turn
        // started by the first.
        ASSERT_TRUE(WaitForTurn());
        t->GuidedFloor()->OnTap();
        RunFrames(1);
    }
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(t->HintLoopsStarted(), 2);
    // Hints may already have come while the turns were played, so only the growth from here on is
    // measured.
    const int before = t->showTutorialHandTime;
    RunFor(20.f);
    // One loop gives a hint about every 5 s, so two give 2 * 20 / 5 = 8. Seven is allowed because
    // the loops started at different moments and one hint may fall just outside the window.
    EXPECT_GE(t->showTutorialHandTime - before, 7) << "two loops side by side: about eight hints in 20 s";
    EXPECT_LE(t->showTutorialHandTime - before, 8);
}

// A tap on the floor left while the first exchange is still finishing (the cleared floor is gone,
// the hero's gains and the enemies' answer still run) is not taken: it must not mark the
// tutorial completed, or that turn is never released and the ending never comes.
TEST_F(TutorialTest, ATapWhileTheTurnFinishesChangesNothing) {
    TutorialController* t = Start(kTwoFloors);
    t->GuidedFloor()->OnTap();
    // Waits for the narrow stretch in which the beaten floor is already empty or gone but the turn
    // still runs. Either sign will do, as the floor is emptied before it leaves the tower.
    ASSERT_TRUE(engine::Engine::Get().RunUntil(
        [this] {
            Tower* enemy = T()->EnemyTowers().front().Get();
            Floor* bottom = enemy->GetFloor(0);
            return T()->IsFighting() && (enemy->FloorCount() == 1 || (bottom && bottom->IsEmpty()));
        }, 10.f));
    ASSERT_NE(T()->GuidedFloor(), nullptr);
    T()->GuidedFloor()->OnTap();
    EXPECT_EQ(T()->AcceptedTaps(), 1) << "the turn still runs";
    EXPECT_FALSE(T()->Completed());
    EXPECT_EQ(CountEvents("d0_tutorial_step2"), 0);
    ASSERT_TRUE(WaitForTurn()) << "the first turn ends";
    // The same floor is taken now, which shows that the early tap spoiled nothing: the tutorial
    // completes and stores its key.
    T()->GuidedFloor()->OnTap();
    EXPECT_EQ(T()->AcceptedTaps(), 2);
    EXPECT_TRUE(engine::Engine::Get().RunUntil(
        [] { return PPrefWrapper::GetInt(GameConstant::PPrefKey::CompleteTutorialKey, 0) == 1; }, 10.f));
}

TEST_F(TutorialTest, WinningStoresTheKeyThenTheEndingLoadsTheBattle) {
    TutorialController* t = Start(kTwoFloors);
    t->GuidedFloor()->OnTap();
    ASSERT_TRUE(WaitForTurn());
    NPC* hana = t->hanaNPC.Get();
    NPC* daruka = t->dakuraNPC.Get();
    t->GuidedFloor()->OnTap();
    ASSERT_TRUE(engine::Engine::Get().RunUntil(
        [] { return PPrefWrapper::GetInt(GameConstant::PPrefKey::CompleteTutorialKey, 0) == 1; }, 5.f));
    // Hana's place is noted before she is picked up, since she moves with her captor afterwards
    // and the later checks need the spot where she stood.
    const engine::Vec3 hanaAt = hana->GetNode()->Position();
    // He must not be at the meeting height yet, or the checks after the flight would hold without
    // any flight.
    EXPECT_NE(daruka->GetNode()->Position().y, hanaAt.y + 0.5f);
    // Counted from the stored key, the checks fall at 2.05, 2.45, 3.6 and 4.6 s. He arrives at 2 s
    // and his grab lasts until 3.5 s, so each check sits a little after the change it looks for.
    RunFor(2.05f);  // 1 s wait, 1 s flight
    EXPECT_NEAR(daruka->GetNode()->Position().x, hanaAt.x, 0.05f);
    EXPECT_NEAR(daruka->GetNode()->Position().y, hanaAt.y + 0.5f, 0.05f);
    EXPECT_EQ(hana->GetNode()->GetParent(), daruka->GetNode()) << "she goes where he goes";
    EXPECT_FALSE(hana->name.Get()->ActiveSelf());
    RunFor(0.4f);  // the bubble pops in, then writes
    EXPECT_TRUE(ChatShown(daruka));
    EXPECT_EQ(ChatText(daruka), t->translate("TUTO_DARUKA"));
    EXPECT_EQ(TutorialCast::CurrentAnimation(daruka), "Kidnap");
    EXPECT_EQ(TutorialCast::CurrentAnimation(hana), "Idle2");
    RunFor(1.15f);
    EXPECT_EQ(TutorialCast::CurrentAnimation(daruka), "Idle") << "1.5 s after the grab";
    RunFor(1.0f);
    EXPECT_GT(daruka->GetNode()->Position().x, hanaAt.x + 3.f) << "carrying her off";
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Main") << "not before the closing transition";
    ASSERT_TRUE(engine::Engine::Get().RunUntil([] { return engine::SceneManager::ActiveSceneName() == "GameScene"; }, 3.f));
    EXPECT_NE(engine::Scene::Current().FindNode("battle-after-tutorial"), nullptr);
}

// The desktop's keys work here as in the battle; the tutorial has no restart.
TEST_F(TutorialTest, TheKeyboardPlaysTheTutorial) {
    TutorialController* t = Start(kTwoFloors);
    KeyboardControl* keys = KeyboardControl::Instance();
    ASSERT_NE(keys, nullptr);
    PopupSetting* settings = t->Screens().popupSetting.Get();
    ASSERT_NE(settings, nullptr);
    // Sends a key through the real input queue and runs one frame, so the key has been handled
    // when the next line checks its effect.
    auto press = [this](engine::Key k) {
        engine::KeyEvent e;
        e.key = k;
        engine::Input::PushKey(e);
        RunFrames(1);
    };
    press(engine::Key::R);
    EXPECT_FALSE(t->IsRestarting());
    press(engine::Key::Escape);
    EXPECT_TRUE(settings->IsShown());
    // With the settings open Enter must reach no floor. The same key is accepted further down once
    // they are closed, so the refusal is due to the popup.
    press(engine::Key::Enter);
    EXPECT_EQ(t->AcceptedTaps(), 0) << "nothing under the settings";
    press(engine::Key::Escape);
    EXPECT_FALSE(settings->IsShown());

    press(engine::Key::Enter);
    EXPECT_EQ(t->AcceptedTaps(), 1) << "Enter taps the guided floor, where the focus starts";
    ASSERT_TRUE(WaitForTurn());
    // Two presses take the focus from the enemy's floor to tower 0, the hero's own. The turn is
    // over by then, so a refused Enter is not merely a tap during a fight.
    press(engine::Key::Left);
    press(engine::Key::Left);
    EXPECT_EQ(keys->FocusTower(), 0);
    press(engine::Key::Enter);
    RunFrames(2);
    EXPECT_EQ(t->AcceptedTaps(), 1) << "the hero's own tower takes no tap in the tutorial";
}

// --- what it shows keeps every number readable ------------------------------------------------

// Bounds on screen, with the 2 px outline every plate, bubble and hand is drawn with.
engine::Rect ScreenRect(engine::Node* node, engine::Rect local) {
    // Takes a rectangle in the node's own space through world to screen and gives the box around
    // it, 2 px wider on every side. A box of 10x10 at (100, 50) becomes 14x14 at (98, 48). It
    // needs a main camera.
    engine::Camera* cam = engine::Camera::Main();
    engine::Rect r = engine::TransformedBounds(cam->WorldToScreen() * node->LocalToWorld(), {local.x, local.y},
                                               {local.x + local.w, local.y + local.h});
    return {r.x - 2.f, r.y - 2.f, r.w + 4.f, r.h + 4.f};
}

// Every plate on screen with its text, in screen pixels: the number badges (`withNames`: and
// the name tags, whose label is a child of the plate).
std::vector<std::pair<std::string, engine::Rect>> NumberPlates(bool withNames = false) {
    std::vector<std::pair<std::string, engine::Rect>> out;
    for (engine::TextLabel* label : engine::Scene::Current().FindComponents<engine::TextLabel>()) {
        // Labels that are hidden or have no text cover nothing, so they would only cause false
        // overlaps.
        if (!label->IsActiveAndEnabled() || label->GetText().empty()) continue;
        // A number badge has its label and its plate on the same node. A name tag does not, so its
        // plate is looked up on the parent, and only when names are asked for.
        auto* plate = label->GetComponent<engine::SpriteRenderer>();
        if (!plate && withNames && label->GetNode()->GetParent())
            plate = label->GetNode()->GetParent()->GetComponent<engine::SpriteRenderer>();
        // A label without a visible, drawn plate is left out, so a caller that needs plates has to
        // check that it got some.
        if (!plate || !plate->IsActiveAndEnabled() || plate->shapes.empty()) continue;
        out.push_back({label->GetText(), ScreenRect(plate->GetNode(), plate->LocalBounds())});
    }
    return out;
}

// Cuts the coordinates to whole pixels, which is enough for failure messages; the overlap test
// itself uses the exact values.
std::string Show(const engine::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " + std::to_string(int(r.w)) + "x" +
           std::to_string(int(r.h));
}

TEST_F(TutorialTest, TheHintHandLeavesEveryNumberUncovered) {
    // A wide number on the guided floor too: its plate grows with its digits.
    for (const char* strength : {"5", "12345"}) {
        SCOPED_TRACE(strength);
        engine::Engine::Get().Reset();
        TutorialController* t = Start({",,SWORD_1,12", std::string("MC,10,SWORD_1,") + strength});
        Floor* guided = t->GuidedFloor();
        ASSERT_TRUE(HandShown(guided));
        auto* hand = guided->handTutorial.Get()->GetComponentInChildren<engine::SpriteRenderer>();
        ASSERT_NE(hand, nullptr);
        int plates = 0;
        // Ten samples, six frames apart, follow the hand through its movement. Both the hand and
        // the plates are measured anew each time, as either may have moved.
        for (int frame = 0; frame < 60; frame += 6) {  // over its bob
            const engine::Rect h = ScreenRect(hand->GetNode(), hand->LocalBounds());
            for (const auto& [text, r] : NumberPlates()) {
                ++plates;
                EXPECT_FALSE(BattleLayout::Overlap(h, r)) << "the hand " << Show(h) << " covers \"" << text << "\" " << Show(r);
            }
            RunFrames(6);
        }
        // Without a single plate the loop would compare nothing and pass, so at least one must
        // have been seen.
        EXPECT_GT(plates, 0);
    }
}

// After the first turn the hero lands on Hana's floor: his number and her name stay apart.
TEST_F(TutorialTest, TheHerosNumberAndHanasNameDoNotTouch) {
    TutorialController* t = Start(kThreeFloors);
    // The second turn moves the hero and adds a floor again, so the layout is checked in two
    // different states of his tower.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE("after turn " + std::to_string(turn + 1));
        t->GuidedFloor()->OnTap();
        ASSERT_TRUE(WaitForTurn());
        RunFor(0.5f);  // the badges settle
        auto plates = NumberPlates(true);
        ASSERT_GE(plates.size(), 3u) << "the hero's, an enemy's and Hana's";
        // Each pair is compared once, with j starting after i, so no plate is tested against
        // itself.
        for (size_t i = 0; i < plates.size(); ++i)
            for (size_t j = i + 1; j < plates.size(); ++j)
                EXPECT_FALSE(BattleLayout::Overlap(plates[i].second, plates[j].second))
                    << "\"" << plates[i].first << "\" " << Show(plates[i].second) << " and \"" << plates[j].first << "\" "
                    << Show(plates[j].second);
    }
}

TEST_F(TutorialTest, TheHerosLastWordsStayAboveHisNumber) {
    TutorialController* t = Start(kTwoFloors);
    t->GuidedFloor()->OnTap();
    ASSERT_TRUE(WaitForTurn());
    t->GuidedFloor()->OnTap();
    ASSERT_TRUE(engine::Engine::Get().RunUntil(
        [] { return PPrefWrapper::GetInt(GameConstant::PPrefKey::CompleteTutorialKey, 0) == 1; }, 5.f));
    Player* hero = t->Hero();
    ASSERT_NE(hero, nullptr);
    Chatbox* box = hero->chatBox.Get();
    ASSERT_NE(box, nullptr);
    // 1 s, the 1 s flight, 1.5 s, then 0.5 s: he speaks, from its pop-in until the scene closes.
    ASSERT_TRUE(engine::Engine::Get().RunUntil([box] { return box->IsShown(); }, 6.f));
    auto* paper = box->GetComponent<WorldBubble>();
    ASSERT_NE(paper, nullptr);
    int plates = 0;
    // Looks every third frame, 30 times at most, and stops early if the bubble goes, because a
    // hidden bubble covers nothing.
    for (int frame = 0; frame < 90 && box->IsShown(); frame += 3) {
        const engine::Rect bubble = ScreenRect(paper->GetNode(), paper->LocalBounds());
        for (const auto& [text, r] : NumberPlates()) {
            ++plates;
            EXPECT_FALSE(BattleLayout::Overlap(bubble, r))
                << "frame " << frame << ": the bubble " << Show(bubble) << " covers \"" << text << "\" " << Show(r);
        }
        RunFrames(3);
    }
    EXPECT_GT(plates, 0) << "his own number at least";
}

TEST_F(TutorialTest, AHeroDeathEndsInputWithoutALossPopup) {
    // The hero's 10 loses to 50. The turn is then never released, so IsFighting stays true and the
    // last tap is refused like any tap during a turn.
    TutorialController* t = Start({",,SWORD_1,12", "MC,10,SWORD_1,50"});
    t->GuidedFloor()->OnTap();
    RunFor(5.f);
    Player* hero = t->Hero();
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(hero->IsAlive);
    EXPECT_TRUE(t->IsFighting()) << "all input ends";
    PopupLose* lose = t->Screens().popupLose.Get();
    // A popup that does not exist is as good as one that is hidden; the test fails only if it is
    // on screen.
    EXPECT_TRUE(!lose || !lose->GetNode()->ActiveInHierarchy()) << "the tutorial has no loss sequence";
    t->GuidedFloor()->OnTap();
    EXPECT_EQ(t->AcceptedTaps(), 1);
}

}  // namespace

namespace {

// The hero's last line is on screen whole before the closing transition covers the scene, also
// in a window drawing 24 frames a second, where each pause of the typing ends a little late.
TEST_F(TutorialTest, TheHerosLastLineIsWholeWhenTheIrisCloses) {
    for (const char* language : {"English", "Japanese"}) {
        SCOPED_TRACE(language);
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        // This test runs up to the closing transition, so the scene it leads to is registered
        // again after the reset.
        engine::SceneManager::Register("GameScene", [] { engine::Node::Create("battle-after-tutorial"); });
        engine::Localization::Get().SetLanguage(language);
        TutorialController* t = Start(kTwoFloors);
        t->GuidedFloor()->OnTap();
        ASSERT_TRUE(WaitForTurn());
        t->GuidedFloor()->OnTap();
        Intro* intro = t->Screens().intro.Get();
        ASSERT_NE(intro, nullptr);
        // Steps by 1/24 s for at most 12 s, 288 frames, and stops at the first frame in which the
        // transition closes. The text is therefore judged at that very moment, before it could
        // type any further.
        for (int frame = 0; frame < 24 * 12 && intro->State() != IntroState::Close; ++frame)
            engine::Engine::Get().Step(1.f / 24.f);
        ASSERT_EQ(intro->State(), IntroState::Close);
        Chatbox* box = t->Hero()->chatBox.Get();
        TextInputEffect* typer = box ? box->text.Get() : nullptr;
        ASSERT_NE(typer, nullptr);
        EXPECT_TRUE(box->IsShown());
        EXPECT_EQ(typer->Target(), t->translate("TUTO_HIRO"));
        EXPECT_EQ(typer->Shown(), typer->Target()) << "the line stands whole as the iris closes";
    }
    // The language belongs to a shared object that outlives the loop, so English is set again for
    // the tests that come after.
    engine::Localization::Get().SetLanguage("English");
}

}  // namespace

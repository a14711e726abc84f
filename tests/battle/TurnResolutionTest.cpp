// Whole turns through the real battle scene, driven tap by tap as a player would (the same
// harness as `spiresiege simulate`).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "support/SimHarness.h"
#include "tools/SimulateTool.h"
#include "battle/GameController.h"
#include "presentation/CameraController.h"
#include "engine/Input.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using nlohmann::json;

namespace {

// Plays whole turns from a tap script and compares what is left with worked sums for kills,
// armour, blasts, wins and losses. Each test writes a small level sheet, passes it to Simulate
// with comma-separated steps, and reads the returned JSON, whose taps array has an entry for every
// step, waits included. The scene still stands after Simulate, so several tests go on with the
// live GameController and advance the engine themselves. There the order counts: frames must run
// between a tap and the check of its result, and the controller is fetched again after a restart.
class TurnTest : public SimTest {};

// Rows run from the top floor down, so MC with strength 100 stands on floor 0, and the first two
// fields of a row, blank in the others, are the hero's side. In the scripts e0 is the lowest enemy
// floor and e4 the highest.
const std::string kFiveFloors = Level(1, 4, {",,SWORD_1,10", ",,SWORD_1,10", ",,SWORD_1,10", ",,SWORD_1,10", "MC,100,SWORD_1,10"});

// The hero's 100 beats the 40 on the bottom floor and becomes 140, while the 90 above is not
// touched and is the one enemy left. The landing floor is the floor count halved, 2 / 2 = 1,
// before the new floor pushes it up.
TEST_F(TurnTest, ClearingAFloorRemovesItAndGrowsTheHerosTower) {
    json r = Simulate(Level(1, 4, {",,SWORD_1,90", "MC,100,SWORD_1,40"}) + Level(2, 4, {"MC,100,SWORD_1,5"}), 1, "e0");
    EXPECT_EQ(r["outcome"], "playing");
    EXPECT_EQ(r["taps"][0]["accepted"], true);
    EXPECT_EQ(r["hero"]["strength"], 140) << "the kill's worth is added after the jump back";
    EXPECT_EQ(r["myTower"]["floors"].size(), 3u) << "2 floors + one for the cleared floor";
    ASSERT_EQ(r["enemyTowers"].size(), 1u);
    EXPECT_EQ(Strengths(r["enemyTowers"][0]), (std::vector<int>{90}));
    EXPECT_EQ(r["hero"]["floorIndex"], 2) << "lands on the middle floor of 2 (index 1), then a floor is added below";
}

// Each case pairs a script with one expected verdict per step. A refused tap costs nothing: in the
// first case e3 is taken right after e4 was refused, with all five floors still standing.
TEST_F(TurnTest, TapAcceptanceTable) {
    struct Case {
        const char* what;
        std::string sheet;
        std::string taps;
        // One entry per script step, not per tap: the wait w3 counts as an accepted step, so
        // "e0~0.2,e1,w3,e1" needs four values.
        std::vector<bool> accepted;
    };
    const Case cases[] = {
        {"floor 4 of an enemy tower is locked", kFiveFloors, "e4,e3", {false, true}},
        {"the second enemy tower waits for the first",
         Level(1, 6, {"MC,100,SWORD_1,10,SWORD_2,20"}), "e1.0,e0", {false, true}},
        {"a floor that does not exist", kFiveFloors, "e9", {false}},
        {"the hero's own floor starts an exchange without a jump", kFiveFloors, "p0", {true}},
        {"nothing after the hero's death", Level(1, 4, {",,SWORD_1,10", "MC,100,SWORD_1,100"}), "e0,e1", {true, false}},
        // 0.2 s after the first tap the hero is still in the air: the second tap is not a turn.
        {"a tap during a turn is ignored", kFiveFloors, "e0~0.2,e1,w3,e1", {true, false, true, true}},
    };
    for (const auto& c : cases) {
        json r = Simulate(c.sheet, 1, c.taps);
        // The lengths must match before the loop below, or indexing taps by i could run past the
        // steps that were really played.
        ASSERT_EQ(r["taps"].size(), c.accepted.size()) << c.what;
        for (size_t i = 0; i < c.accepted.size(); ++i)
            EXPECT_EQ(r["taps"][i]["accepted"].get<bool>(), c.accepted[i]) << c.what << ", tap " << i;
    }
}

// The slashes put two enemies, 10 and 20, on one floor. A turn fights only the first: 100 + 10 =
// 110, and because the 20 still holds the floor it is neither removed nor added to the hero's
// tower.
TEST_F(TurnTest, AKeptFloorStaysAndTheTowerDoesNotGrow) {
    json r = Simulate(Level(1, 4, {"MC,100,SWORD_1/SWORD_2,10/20"}) + Level(2, 4, {"MC,100,SWORD_1,5"}), 1, "e0");
    EXPECT_EQ(r["hero"]["strength"], 110);
    EXPECT_EQ(r["myTower"]["floors"].size(), 2u);
    ASSERT_EQ(r["enemyTowers"].size(), 1u);
    EXPECT_EQ(Strengths(r["enemyTowers"][0]), (std::vector<int>{20}));
}

// 100 against 100 is a loss: the hero has to be strictly stronger. The extra w3 gives the death
// animation time to end, since the fail event is sent only after it.
TEST_F(TurnTest, EqualStrengthKillsTheHero) {
    json r = Simulate(Level(1, 4, {",,SWORD_1,10", "MC,100,SWORD_1,100"}), 1, "e0,w3");
    EXPECT_EQ(r["outcome"], "lost");
    EXPECT_EQ(r["hero"]["alive"], false);
    bool failSent = false;
    // Both analytics services receive the event, so this asks whether it came at all and leaves
    // the number of copies open.
    for (auto& e : r["events"]) failSent |= e["name"] == "level_1_fail";
    EXPECT_TRUE(failSent) << "the loss is reported once the death animation ends";
}

// With six columns the row holds two enemy towers of one floor each, 10 and 20. Clearing the only
// floor of the first turns that tower into the hero's, so he neither jumps back nor gains a floor.
TEST_F(TurnTest, ConqueringTheFirstOfTwoTowers) {
    json r = Simulate(Level(1, 6, {"MC,100,SWORD_1,10,SWORD_2,20"}) + Level(2, 4, {"MC,100,SWORD_1,5"}), 1, "e0");
    EXPECT_EQ(r["outcome"], "playing");
    ASSERT_EQ(r["enemyTowers"].size(), 1u) << "the cleared tower became the hero's";
    EXPECT_EQ(r["myTower"]["floors"].size(), 1u) << "the conquered tower keeps its last floor";
    EXPECT_EQ(r["hero"]["floorIndex"], 0) << "the hero stays where it fought";
    EXPECT_EQ(r["hero"]["strength"], 110);
    // Simulate starts the level afresh, so the script repeats the first tap. The hero then has 110
    // against 20 and wins; level 2 in the sheet makes the outcome "won" and not "coming_soon".
    json r2 = Simulate(Level(1, 6, {"MC,100,SWORD_1,10,SWORD_2,20"}) + Level(2, 4, {"MC,100,SWORD_1,5"}), 1, "e0,e0");
    EXPECT_EQ(r2["taps"][1]["accepted"], true) << "the next tap targets the second tower";
    EXPECT_EQ(r2["outcome"], "won");
}

// Of five floors the middle is 5 / 2 = 2. The hero leaves floor 0 to fight the 20, which makes it
// the one floor without an item, and the cleared floor brings the count to 5 + 1 = 6.
TEST_F(TurnTest, LandingFloorSkipsAnOccupiedMiddle) {
    // Items on floors 1 to 4 of the hero's tower: the middle (index 2) is taken, floor 0 is free.
    json r = Simulate(Level(1, 4, {"BONUS_SWORD_3,30,,", "BONUS_ARMOR_1,50,,", "BONUS_SWORD_4,20,,",
                                   "BONUS_ARMOR_2,30,SWORD_1,10", "MC,100,SWORD_1,20"}),
                      1, "e0");
    EXPECT_EQ(r["hero"]["floorIndex"], 1) << "landed on floor 0, which the new bottom floor lifts to 1";
    EXPECT_EQ(r["myTower"]["floors"].size(), 6u);
}

TEST_F(TurnTest, ItemsGiveStrengthOrReplaceArmour) {
    const std::string sheet = Level(1, 4, {"BONUS_ARMOR_2,20,,", "BONUS_ARMOR_1,30,SWORD_1,500", "MC,100,SWORD_1,150"});
    // Floor 1 gives armour 30 and floor 2 gives 20. The later, smaller value stands, where a sum
    // would show 50 and a maximum 30.
    json r = Simulate(sheet, 1, "p1,p2");
    EXPECT_EQ(r["hero"]["armor"], 20) << "armour is replaced, not added";
    EXPECT_EQ(r["hero"]["strength"], 100) << "armour items give no strength";
    // Armour 30 meets the 50 that is left of the blow: 30 - 50 = -20. None of the overshoot
    // reaches the hero's strength, which stays 100.
    json hit = Simulate(sheet, 1, "p1,e0");
    // The armoured blow takes 100 off the 150; the 50 left strike the armour, which breaks:
    // the hero's armour stands at -20, which the report (as the screen) shows as none.
    Player* hero = GameController::Instance() ? GameController::Instance()->Hero() : nullptr;
    // The raw armour field is read from the scene Simulate left standing, because the report shows
    // a negative value as 0.
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->armor, -20);
    EXPECT_EQ(hit["hero"]["armor"], 0);
    EXPECT_EQ(hit["hero"]["alive"], true);
    EXPECT_EQ(hit["hero"]["strength"], 100);
}

// The sheet has no level 2, so the win ends in the coming-soon panel. The current level still
// moves on to 2, though there is nothing to load there.
TEST_F(TurnTest, LastLevelShowsComingSoonAndSendsTheWinOnce) {
    json r = Simulate(Level(1, 4, {"MC,100,SWORD_1,40"}), 1, "e0,w3");
    EXPECT_EQ(r["outcome"], "coming_soon");
    int wins = 0;
    for (auto& e : r["events"]) wins += e["name"] == "level_1_win";
    EXPECT_EQ(wins, 2) << "once to each analytics service";
    EXPECT_EQ(r["currentLevel"], 2);
}

TEST_F(TurnTest, NoFloorTakesATapUnderTheComingSoonPanel) {
    // Tapping the hero's floors under the panel: nothing starts, nothing changes.
    json r = Simulate(Level(1, 4, {",,SWORD_1,10", "MC,100,SWORD_1,40"}), 1, "e0,e0,w3,p0,p1");
    ASSERT_EQ(r["outcome"], "coming_soon");
    ASSERT_EQ(r["taps"].size(), 5u);
    EXPECT_EQ(r["taps"][3]["accepted"], false);
    EXPECT_EQ(r["taps"][4]["accepted"], false);
    // The report only says that the two taps were not taken. Asking the controller about every
    // floor shows that its own rules refuse them, whatever the panel may cover on screen.
    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc && gc->ComingSoonShown());
    Tower* mine = gc->MyTower();
    ASSERT_TRUE(mine && mine->FloorCount() > 0);
    for (int i = 0; i < mine->FloorCount(); ++i) {
        EXPECT_NE(gc->JudgeTap(mine->GetFloor(i)), GameController::TapVerdict::ACCEPTED) << "my floor " << i;
        EXPECT_FALSE(gc->IsPlayableFloor(mine->GetFloor(i))) << "my floor " << i;
    }
    // A refused tap must not leave a turn open behind the panel.
    EXPECT_FALSE(gc->IsFighting());
}

// Panned to look at a farther tower, the next turn brings back the hero and the tower he fights.
TEST_F(TurnTest, ATurnBringsAPannedCameraBackToTheTowersInPlay) {
    // The empty script builds the level and plays no turn. The second enemy tower, 8 with 7 above
    // it, is there to give the camera something to pan to.
    Simulate(Level(1, 6, {",,SWORD_1,90,SWORD_1,7", "MC,100,SWORD_1,40,SWORD_1,8"}), 1, "");
    GameController* gc = GameController::Instance();
    CameraController* cam = CameraController::Instance();
    ASSERT_TRUE(gc && cam && !gc->EnemyTowers().empty());
    engine::Engine& eng = engine::Engine::Get();
    SimulateProceed();  // the codex card of the level's new kind
    // Read once the card is gone and before the pan, this is the position the camera has to come
    // back to.
    float inPlay = cam->CameraPosition().x;
    cam->MoveRight();  // the pan arrow
    // Half a second lets the pan finish, so the next check proves the camera really was one
    // towerDistance away; without that the last check could pass with a camera that never moved.
    eng.RunFor(0.5f);
    ASSERT_NEAR(cam->CameraPosition().x, inPlay + cam->towerDistance, 1e-3f);
    // The nearest tower's floor is still in view at the left edge; a finger taps it there.
    auto point = SimulateTouchPoint(gc->EnemyTowers().front().Get()->GetFloor(0));
    ASSERT_TRUE(point);
    // The counter is compared with its earlier value, so the test does not depend on where it
    // starts.
    int before = gc->AcceptedTaps();
    engine::Input::Tap({point->first, point->second});
    // The tap is only queued input until a frame runs; one frame is enough for the turn to be
    // accepted.
    eng.RunFrames(1);
    ASSERT_EQ(gc->AcceptedTaps(), before + 1);
    eng.RunFor(0.5f);
    EXPECT_EQ(cam->currentCamIndexPosition, 0);
    EXPECT_NEAR(cam->CameraPosition().x, inPlay, 1e-3f);
}

// The two runs differ by one last tap. After "e0,w5" the level is won but the current level is
// still 1, since only the popup's button moves on. The third step presses that button and then
// beats level 2's 5, which leaves the 7.
TEST_F(TurnTest, WinningShowsTheSkinPopupAndItsButtonLoadsTheNextLevel) {
    const std::string sheet = Level(1, 4, {"MC,100,SWORD_1,40"}) + Level(2, 4, {",,SWORD_1,7", "MC,100,SWORD_1,5"});
    json waiting = Simulate(sheet, 1, "e0,w5");
    EXPECT_EQ(waiting["outcome"], "won");
    EXPECT_EQ(waiting["popup"], "skins") << "the popup waits for its next-level button";
    EXPECT_EQ(waiting["currentLevel"], 1);

    // A tap after it presses the button first, as a player would (the tap hits level 2's 5).
    json r = Simulate(sheet, 1, "e0,w5,e0");
    EXPECT_EQ(r["currentLevel"], 2);
    EXPECT_EQ(r["highestLevel"], 2);
    EXPECT_TRUE(r["popup"].is_null());
    ASSERT_EQ(r["enemyTowers"].size(), 1u);
    EXPECT_EQ(Strengths(r["enemyTowers"][0]), (std::vector<int>{7}));
}

// A bomber's blast lands 0.2 s after its death, which may already have cleared the last floor:
// a hero it kills has lost, with no win events, no coming-soon panel and no progress.
TEST_F(TurnTest, AHeroKilledByTheLastBombersBlastHasNotWon) {
    // Cases that append this level can end as "won"; those without it end as "coming_soon" when
    // the hero survives.
    const std::string next = Level(2, 4, {"MC,100,SWORD_1,5"});
    struct Case {
        const char* what;
        std::string sheet;
        std::string outcome;
        int heroAfter;  // -1: dead
        int wins, fails, currentLevel;
    };
    // The blast takes the bomber's strength off the hero's: 100 - 200 kills him, 100 - 60 leaves
    // 40. Armour of only 10 absorbs the whole 200, and his strength stays 100. Event counts are 0
    // or 2 because both services get a copy. The current level is 2 only under the coming-soon
    // panel; a plain win stays at 1 until the popup's button is pressed.
    const Case cases[] = {
        {"a next level exists, the blast kills", Level(1, 4, {"MC,100,BOMBER_1,200"}) + next, "lost", -1, 0, 2, 1},
        {"the last level, the blast kills", Level(1, 4, {"MC,100,BOMBER_1,200"}), "lost", -1, 0, 2, 1},
        {"a next level exists, the hero outlives the blast", Level(1, 4, {"MC,100,BOMBER_1,60"}) + next, "won", 40, 2, 0, 1},
        {"the last level, the hero outlives the blast", Level(1, 4, {"MC,100,BOMBER_1,60"}), "coming_soon", 40, 2, 0, 2},
        {"armour takes the blast", Level(1, 4, {"BONUS_ARMOR_1,10,,", "MC,100,BOMBER_1,200"}) + next, "won", 100, 2, 0, 1},
    };
    for (const Case& c : cases) {
        // The text of the case decides the script: one whose description contains "armour" first
        // picks up the item with p1. Rewording a case can therefore change what it plays.
        const bool armour = std::string(c.what).find("armour") != std::string::npos;
        // Each case is read twice, right after the tap's turn and again 8 s later, so the outcome
        // must be correct at once and must not flip while the end sequences run.
        for (const char* taps : {"e0", "e0,w8"}) {
            const std::string all = armour ? std::string("p1,") + taps : taps;
            json r = Simulate(c.sheet, 1, all);
            SCOPED_TRACE(std::string(c.what) + ", taps " + all);
            EXPECT_EQ(r["outcome"], c.outcome);
            EXPECT_EQ(r["currentLevel"], c.currentLevel);
            EXPECT_EQ(r["highestLevel"], c.currentLevel);
            if (std::string(taps) == "e0") continue;  // the rest is seen once the sequences have run
            EXPECT_EQ(r["hero"]["alive"], c.heroAfter >= 0);
            if (c.heroAfter >= 0) {
                EXPECT_EQ(r["hero"]["strength"], c.heroAfter);
            }
            EXPECT_EQ(Count(r, "level_win"), c.wins);
            EXPECT_EQ(Count(r, "level_fail"), c.fails);
        }
    }
}

// A restart rebuilds the level unwon, even after a blast that cleared the last floor and killed
// the hero: the next exchange is an ordinary one.
TEST_F(TurnTest, ARestartAfterTheLastBombersBlastStartsUnwon) {
    // The sword's 10 lifts the hero to 110, and the bomber's 200 then kills him as the last enemy
    // floor is cleared. That is the state a restart has to wipe out.
    const std::string sheet =
        Level(1, 4, {",,BOMBER_1,200", "MC,100,SWORD_1,10"}) + Level(2, 4, {"MC,100,SWORD_1,5"});
    json dead = Simulate(sheet, 1, "e0,e0,w8");
    ASSERT_EQ(dead["outcome"], "lost");
    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc);
    // The dead hero is kept for comparison: the level counts as rebuilt only when the controller
    // has a level and a hero who is not this one. Waiting for just any hero could succeed on the
    // old level.
    engine::Ref<Player> oldHero(gc->Hero());
    gc->Level().Restart();
    auto& eng = engine::Engine::Get();
    ASSERT_TRUE(eng.RunUntil([&] {
        GameController* g = GameController::Instance();
        Player* hero = g ? g->Hero() : nullptr;
        return g && g->HasLevel() && hero && !(engine::Ref<Player>(hero) == oldHero);
    }, 10.f));
    // The rebuilt level gets two seconds to settle before a touch point on its floor is worked
    // out.
    eng.RunFor(2.f);
    // The controller is fetched again, since the pointer taken before the restart may belong to
    // the old level.
    gc = GameController::Instance();
    Tower* enemy = gc->EnemyTowers().empty() ? nullptr : gc->EnemyTowers().front().Get();
    ASSERT_TRUE(enemy);
    auto point = SimulateTouchPoint(enemy->GetFloor(0));
    ASSERT_TRUE(point);
    engine::Input::Tap({point->first, point->second});
    // Long enough for the whole turn, so the checks below see its end and not its middle. One of
    // the two enemy floors is then gone.
    eng.RunFor(3.f);
    EXPECT_FALSE(gc->Completed());
    EXPECT_FALSE(gc->Won()) << "one sword of two is down: the level is not won";
    EXPECT_FALSE(gc->IsFighting());
    ASSERT_EQ(gc->EnemyTowers().size(), 1u);
    EXPECT_EQ(gc->EnemyTowers().front()->FloorCount(), 1);
}

// The script is empty, so these are the events of merely entering a level. The whole list is
// compared: an extra, missing or swapped event fails, and for each name the platform service comes
// before the product one.
TEST_F(TurnTest, LevelEventsInOrder) {
    json r = Simulate(Level(1, 4, {"MC,100,SWORD_1,100"}), 1, "");
    std::vector<std::string> names;
    for (auto& e : r["events"]) names.push_back(e["service"].get<std::string>() + ":" + e["name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"platform:d0_level1_enter", "product:d0_level1_enter",
                                               "platform:level_start", "product:level_start",
                                               "platform:level_1_enter", "product:level_1_enter"}));
    // Index 2 is the platform's level_start, the first event in the list above that is not tied to
    // the first day.
    EXPECT_EQ(r["events"][2]["params"]["level"], 1);
}
}  // namespace

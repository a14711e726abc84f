// Level 1 points at a floor the hero can beat while the player waits.
#include <gtest/gtest.h>

#include "battle/BattleScene.h"
#include "battle/FirstLevelHint.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/audio/Audio.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "meta/PopupEnemyInfo.h"
#include "level/LevelController.h"
#include "support/EngineFixture.h"
#include "support/SimHarness.h"
#include "world/Floor.h"
#include "world/Tower.h"

namespace {

BattleSceneOptions AtLevel(int level) {
    BattleSceneOptions o;
    o.startLevel = level;
    return o;
}

// Runs on a two-level sheet of its own. Rows are written from the top floor down with the hero's
// row last, so on level 1 the middle row is floor 1.
class FirstLevelHintTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Level 1: the bottom floor is too strong, the one above is beatable.
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(Level(1, 4, {",,SWORD_1,20", ",,SWORD_1/SWORD_2,4/30", "MC,10,SWORD_1,50"}) +
                                                       Level(2, 4, {"MC,10,SWORD_1,5"})));
    }
    // levelDatas is static, so without the clear this sheet would still be loaded for whatever
    // test runs next.
    void TearDown() override {
        EngineTest::TearDown();
        LevelController::levelDatas.clear();
    }
    NoSynthesis noSynthesis;
};

TEST_F(FirstLevelHintTest, PointsAtABeatableFloorWhileThePlayerWaits) {
    // Marks the enemies as already met before the scene is built. Otherwise the codex opens on
    // SWORD_1 and holds the hint back, as the next test shows.
    PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo, "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]");
    GameController* gc = BuildBattleScene(AtLevel(1));
    engine::Ref<GameController> ref(gc);
    auto* hint = engine::Scene::Current().FindComponent<FirstLevelHint>();
    ASSERT_NE(hint, nullptr);
    RunFor(BattleSceneOptions::kOverviewSeconds);
    EXPECT_EQ(hint->Shown(), nullptr) << "not at once";
    RunFor(3.2f);
    Floor* shown = hint->Shown();
    ASSERT_NE(shown, nullptr);
    // Floors count from 0 at the bottom. Floor 0 holds 50 against the hero's 10 and is passed
    // over; floor 1 starts with a 4.
    EXPECT_EQ(shown, gc->EnemyTowers().front().Get()->GetFloor(1)) << "the first one the hero can beat, from the bottom";
    EXPECT_TRUE(shown->handTutorial.Get()->ActiveSelf());
    EXPECT_TRUE(shown->focusHighlight.Get()->ActiveSelf());
    // The pointer rests on the floor, off the interface, when it is tapped.
    engine::Input::Push({engine::PointerEvent::Type::Move, {380.f, 560.f}});
    // The move is only queued by Push; a frame has to run before PointerPosition reports it.
    RunFrames(1);
    ASSERT_FALSE(engine::Input::IsOverHandler(engine::Input::PointerPosition(), engine::Input::kWorldPriority));
    // Calls the floor directly instead of sending a pointer tap, which is why the pointer had to
    // be placed separately above.
    shown->OnTap();
    RunFrames(2);
    EXPECT_TRUE(gc->IsFighting());
    EXPECT_EQ(hint->Shown(), nullptr);
    EXPECT_FALSE(shown->handTutorial.Get()->ActiveSelf()) << "hidden while the turn runs";
}

TEST_F(FirstLevelHintTest, WaitsWhileTheCodexIntroducesTheEnemy) {
    BuildBattleScene(AtLevel(1));
    // Longer than the 3.2 seconds that bring the hint up in the first test, so a missing hint is
    // not just a late one.
    RunFor(BattleSceneOptions::kOverviewSeconds + 4.f);
    auto* codex = engine::Scene::Current().FindComponent<PopupEnemyInfo>();
    ASSERT_NE(codex, nullptr);
    ASSERT_TRUE(codex->IsShown()) << "a fresh store meets SWORD_1 for the first time";
    EXPECT_EQ(engine::Scene::Current().FindComponent<FirstLevelHint>()->Shown(), nullptr);
}

TEST_F(FirstLevelHintTest, LaterLevelsPlayWithoutIt) {
    BuildBattleScene(AtLevel(2));
    // The only floor here holds 5 against the hero's 10, so it is beatable, and the wait again
    // exceeds the 3.2 seconds level 1 needs.
    RunFor(BattleSceneOptions::kOverviewSeconds + 6.f);
    EXPECT_EQ(engine::Scene::Current().FindComponent<FirstLevelHint>()->Shown(), nullptr);
}

}  // namespace

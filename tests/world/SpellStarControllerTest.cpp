/*
 * Checks the strike that drops a star on each floor holding an enemy and reports one total: its
 * power plus the worth of the kills it counts. Spawn starts the stars, and the callback follows
 * once the last one is accounted for, even if one is destroyed on its way. With nothing to strike,
 * the bare power is reported at once. Stars are kept in a pool and become available again after
 * their explosion.
 */
#include "world/SpellStarController.h"

#include "world/BomberMan.h"
#include "world/KindsFixture.h"
#include "world/StarStrikeObject.h"

namespace {

class SpellStarControllerTest : public KindsTest {
protected:
    // Runs one strike; the total once reported, -1 while none was.
    std::shared_ptr<int> Strike(int power) {
        // The callback shares ownership of the total, so a test may drop the returned pointer. The
        // -1 cannot be mistaken for a result, as the powers used here are positive.
        auto total = std::make_shared<int>(-1);
        SpellStarController::Instance()->Spawn(power, [total](int t) { *total = t; });
        return total;
    }
};

TEST_F(SpellStarControllerTest, OneStarPerFloorAndThePowerPlusTheKilledWorth) {
    Build(100, {{{EntityType::SWORD_1, 150}}, {{EntityType::SWORD_2, 250}, {EntityType::SWORD_1, 100}},
                {{EntityType::SWORD_3, 300}}});
    Entity* a = At(0);
    Entity* b = At(1, 0);
    Entity* c = At(1, 1);
    Entity* d = At(2);
    auto total = Strike(200);
    EXPECT_EQ(SpellStarController::Instance()->totalStar, 3);
    RunFor(0.7f);
    EXPECT_EQ(*total, -1) << "the stars take 0.75 s to fall";
    EXPECT_EQ(a->strength, 150);
    RunFor(0.1f);
    // 200 + 150 + 100: the killed a and c add the strength they had, while b and d survive with
    // 250 - 200 = 50 and 300 - 200 = 100 and add nothing.
    EXPECT_EQ(*total, 450);
    EXPECT_FALSE(a->IsAlive);
    EXPECT_EQ(b->strength, 50);
    EXPECT_FALSE(c->IsAlive) << "the second occupant is hit through the copy of the list";
    EXPECT_EQ(d->strength, 100);
}

TEST_F(SpellStarControllerTest, AStarDestroyedInItsFallStillEndsTheStrike) {
    Build(100, {{{EntityType::SWORD_1, 150}}, {{EntityType::SWORD_2, 250}}});
    auto total = Strike(200);
    ASSERT_EQ(SpellStarController::Instance()->totalStar, 2);
    RunFor(0.3f);
    StarStrikeObject* falling = nullptr;
    for (auto& ref : SpellStarController::Instance()->pool)
        if (StarStrikeObject* s = ref.Get(); s && !s->IsAvailable()) falling = s;
    ASSERT_NE(falling, nullptr);
    engine::Node::Destroy(falling->GetNode());
    RunFor(1.f);
    EXPECT_NE(*total, -1) << "the strike reports although one star never landed";
}

TEST_F(SpellStarControllerTest, NothingToStrikeReportsThePowerAtOnce) {
    struct Case {
        const char* what;
        Floors floors;
    };
    const Case cases[] = {
        {"only items and an egg", {{{EntityType::BONUS_SWORD_3, 40}, {EntityType::PET_DRAGON_1, 0}}}},
        {"empty floors", {{}, {}}},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(100, c.floors);
        auto total = Strike(200);
        // Read before any time passes, so the report must have come from within Spawn.
        EXPECT_EQ(*total, 200) << c.what;
        RunFor(2.f);
        if (Entity* item = At(0)) {
            EXPECT_EQ(item->strength, 40) << c.what << ": untouched";
        }
        TearDown();
    }
}

TEST_F(SpellStarControllerTest, NoEnemyTowerReportsThePowerAtOnce) {
    LevelData d;
    d.myTowerData.floorCount = 3;
    d.myTowerData.startIndex = 1;
    d.myTowerData.strength = 100;
    game->Level().InitLevel(d);
    RunFrames(2);
    ASSERT_TRUE(game->EnemyTowers().empty());
    EXPECT_EQ(*Strike(70), 70);
}

TEST_F(SpellStarControllerTest, ABomberKilledByStarsWoundsNobodyAndIsNotCounted) {
    Build(100, {{{EntityType::BOMBER_1, 50}}, {{EntityType::SWORD_1, 30}}});
    auto* bomber = At<BomberMan>(0);
    auto total = Strike(40);
    RunFor(1.f);
    EXPECT_FALSE(bomber->IsAlive);
    EXPECT_EQ(bomber->lastDameEntity, EntityType::SPELL_STAR_STRIKE);
    // The hit of 40 kills the bomber although it holds 50, but that 50 is left out: 40 + 30 = 70,
    // not 120.
    EXPECT_EQ(*total, 40 + 30) << "the bomber reports after the last star was counted";
    RunFor(1.f);
    EXPECT_EQ(Hero()->strength, 100);
}

TEST_F(SpellStarControllerTest, StarsReturnToThePool) {
    Build(100, {{{EntityType::SWORD_1, 500}}, {{EntityType::SWORD_1, 500}}});
    Strike(10);
    RunFor(0.8f);
    auto& pool = SpellStarController::Instance()->pool;
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_FALSE(pool[0].Get()->IsAvailable()) << "the explosion lingers a second";
    // 0.8 + 1.1 = 1.9 s is past the landing at 0.75 s plus the second of explosion. The enemies
    // keep 490, so both floors call for a star again.
    RunFor(1.1f);
    EXPECT_TRUE(pool[0].Get()->IsAvailable());
    Strike(10);
    EXPECT_EQ(pool.size(), 2u) << "reused, not copied again";
}

TEST_F(SpellStarControllerTest, TheHeroGainsTheStrikeAfterTouchingTheSpell) {
    Build(100, {{{EntityType::SWORD_1, 150}}, {{EntityType::SWORD_2, 250}, {EntityType::SWORD_1, 100}},
                {{EntityType::SWORD_3, 300}}},
          {}, {{1, EntityData(EntityType::SPELL_STAR_STRIKE, 200)}});
    // The spell on the hero's floor 1 has power 200 and kills the 150 and the 100, hence the gain
    // of 450.
    ASSERT_TRUE(Tap(MyFloor(1)));
    EXPECT_EQ(Hero()->strength, 100 + 450);
}

}  // namespace

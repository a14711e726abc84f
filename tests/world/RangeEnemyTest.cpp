/*
 * Checks which shooters react to the hero's jump back, when their shot leaves and what it costs
 * the hero. Whether a shooter sleeps depends on the index of its floor, so removing a lower floor
 * can wake it. An awake one launches a projectile after a delay, while a sleeping one calls back
 * at once. The last test covers the exchange on the shooter's own floor, where it only takes the
 * blow.
 */
#include "world/RangeEnemy.h"

#include "engine/Node.h"
#include "world/Arrow.h"
#include "world/KindsFixture.h"

namespace {

class RangeEnemyTest : public KindsTest {};

TEST_F(RangeEnemyTest, SleepsFromFloorFourAndWakesAsTheTowerShrinks) {
    Build(1000, {{{EntityType::SWORD_1, 10}}, {{EntityType::SWORD_1, 10}}, {{EntityType::SWORD_1, 10}},
                 {{EntityType::ARCHER, 30}}, {{EntityType::ARCHER, 40}}});
    auto* low = At<RangeEnemy>(3);
    auto* high = At<RangeEnemy>(4);
    ASSERT_TRUE(low && high);
    EXPECT_FALSE(low->isSleeping);
    EXPECT_TRUE(high->isSleeping);
    ASSERT_TRUE(high->sleepSprite.Get());
    EXPECT_TRUE(high->sleepSprite.Get()->ActiveSelf()) << "the marker shows while asleep";
    EXPECT_FALSE(low->sleepSprite.Get()->ActiveSelf());

    auto calls = StartReactions();
    RunFor(3.f);
    EXPECT_EQ(*calls, 1);
    // Both archers awake would cost 30 + 40 and leave 930.
    EXPECT_EQ(Hero()->strength, 1000 - 30) << "only the awake archer shoots";

    bool removed = false;
    // The callback writes to a local by reference, so it has to run before the test returns.
    EnemyTower()->RemoveFloor(0, [&removed] { removed = true; });
    RunFor(1.f);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(high->isSleeping) << "index 3 now";
    EXPECT_FALSE(high->sleepSprite.Get()->ActiveSelf());
}

TEST_F(RangeEnemyTest, ASleepingShooterLetsTheTurnGoOnAtOnce) {
    Build(1000, {{}, {}, {}, {}, {{EntityType::ARCHER, 40}}});
    auto calls = StartReactions();
    EXPECT_EQ(*calls, 1) << "called back in the same frame";
    RunFor(2.f);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(Hero()->strength, 1000);
}

TEST_F(RangeEnemyTest, AShotHitsForTheShootersStrength) {
    struct Case {
        const char* what;
        int hero, armor;
        bool alive;
        int strength, armorAfter, archerAfter;
    };
    // A shot takes 150 in each row: 100 - 150 = -50 kills, 200 - 150 = 50 does not. Armour takes
    // the whole hit, 100 - 150 = -50, and the 50 beyond it is not passed on to the strength of
    // 300.
    const Case cases[] = {
        {"hero 100 dies", 100, 0, false, -50, 0, 150},
        {"hero 200 keeps 50", 200, 0, true, 50, 0, 150},
        {"armour 100 breaks, strength untouched", 300, 100, true, 300, -50, 150},
    };
    for (const Case& c : cases) {
        // Every row needs a fresh world, so the fixture is set up and torn down by hand.
        // GoogleTest also runs SetUp before the body and TearDown after it, so both must bear
        // being called twice in a row.
        SetUp();
        Build(c.hero, {{{EntityType::ARCHER, 150}}});
        Hero()->armor = c.armor;
        auto calls = StartReactions();
        RunFor(3.f);
        EXPECT_EQ(*calls, 1) << c.what;
        EXPECT_EQ(Hero()->IsAlive, c.alive) << c.what;
        EXPECT_EQ(Hero()->strength, c.strength) << c.what;
        EXPECT_EQ(Hero()->armor, c.armorAfter) << c.what;
        EXPECT_EQ(At(0)->strength, c.archerAfter) << c.what << ": a kill never weakens the shooter";
        TearDown();
    }
}

TEST_F(RangeEnemyTest, TheShotWaitsForTheLaunchDelayAndTheFlight) {
    Build(500, {{{EntityType::ARCHER, 100}}});
    auto calls = StartReactions();
    // The checks at 0.15 s and 0.25 s bracket the launch; the arrow is looked for among the direct
    // children of the archer's node.
    RunFor(0.15f);
    bool arrowBefore = false;
    for (auto& child : At(0)->GetNode()->Children()) arrowBefore |= child->GetComponent<Arrow>() != nullptr;
    EXPECT_FALSE(arrowBefore) << "nothing is launched before delayWhenAttack";
    RunFor(0.1f);
    bool arrowAfter = false;
    for (auto& child : At(0)->GetNode()->Children()) arrowAfter |= child->GetComponent<Arrow>() != nullptr;
    EXPECT_TRUE(arrowAfter);
    EXPECT_EQ(Hero()->strength, 500) << "the projectile is still in the air";
    EXPECT_EQ(*calls, 0);
    RunFor(3.f);
    EXPECT_EQ(Hero()->strength, 400);
    EXPECT_EQ(*calls, 1);
}

TEST_F(RangeEnemyTest, BlowsSubtractAndTheArcherNeverStrikesBack) {
    Build(200, {{{EntityType::ARCHER, 500}}});
    Floor* floor = EnemyFloor(0);
    floor->AddPlayer(Hero(), true);
    auto done = std::make_shared<int>(0);
    Exchange(floor, [done] { ++*done; });
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 5.f));
    RunFor(0.5f);
    EXPECT_EQ(*done, 1);
    ASSERT_TRUE(At(0));
    EXPECT_EQ(At(0)->strength, 300);
    EXPECT_TRUE(At(0)->IsAlive);
    EXPECT_EQ(Hero()->strength, 200) << "the archer does not strike back on its floor";
    EXPECT_TRUE(Hero()->IsAlive);
}

}  // namespace

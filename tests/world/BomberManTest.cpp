/*
 * Checks that a bomber dies at any touch, then takes its strength from the hero in a delayed
 * blast. Time is stepped between the explosion, the blast and the callback so that their order
 * shows.
 */
#include "world/BomberMan.h"

#include "world/KindsFixture.h"

namespace {

class BomberManTest : public KindsTest {};

TEST_F(BomberManTest, TouchingItExplodesAndTheBlastFollows) {
    struct Case {
        int hero;
        bool alive;
        int left;
    };
    const Case cases[] = {{200, false, 200}, {500, true, 200}};
    for (const Case& c : cases) {
        // The framework runs SetUp and TearDown once per test, so each case calls them itself to
        // get a fresh world.
        SetUp();
        Build(c.hero, {{{EntityType::BOMBER_1, 300}}}, {{{{EntityType::SWORD_1, 5}}}});
        auto* bomber = At<BomberMan>(0);
        Floor* floor = EnemyFloor(0);
        floor->AddPlayer(Hero(), true);
        auto done = std::make_shared<int>(0);
        Exchange(floor, [done] { ++*done; });
        EXPECT_FALSE(bomber->IsAlive) << "any touch kills a bomber";
        RunFor(0.15f);
        EXPECT_EQ(Hero()->strength, c.hero) << "the blast comes 0.2 s after the explosion";
        EXPECT_EQ(*done, 0) << "the hit is reported 0.3 s later";
        // At 0.25 s the blast of 300 has landed: a hero of 200 falls, one of 500 keeps 200.
        RunFor(0.1f);
        EXPECT_EQ(Hero()->IsAlive, c.alive) << c.hero;
        if (c.alive) {
            EXPECT_EQ(Hero()->strength, c.left);
        }
        RunFor(0.1f);
        EXPECT_EQ(*done, 1);
        TearDown();
    }
}

TEST_F(BomberManTest, ClearingABomberEarnsNothing) {
    Build(500, {{{EntityType::BOMBER_1, 300}}}, {{{{EntityType::SWORD_1, 5}}}});
    ASSERT_TRUE(Tap(EnemyFloor(0)));
    // 500 - 300 = 200; earning the bomber's worth would have brought it back to 500.
    EXPECT_EQ(Hero()->strength, 200);
}

TEST_F(BomberManTest, ABomberExplodesOnce) {
    Build(1000, {{{EntityType::BOMBER_1, 300}}});
    auto* bomber = At<BomberMan>(0);
    bomber->ReceiveDamage(10, nullptr, EntityType::NONE);
    bomber->ReceiveDamage(10, nullptr, EntityType::NONE);
    RunFor(0.5f);
    // Only one blast counts: a second would have left 400.
    EXPECT_EQ(Hero()->strength, 700);
}

}  // namespace

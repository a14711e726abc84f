/*
 * Covers an enemy that fires two projectiles in one reaction, each taking its full strength from
 * the hero, while the turn hears back once, after the second impact.
 */
#include "world/DualDragon.h"

#include "world/KindsFixture.h"

namespace {

class DualDragonTest : public KindsTest {};

TEST_F(DualDragonTest, TwoHeadsTwoProjectilesOneCallback) {
    Build(150, {{{EntityType::DUAL_DRAGON_1, 100}}});
    auto calls = StartReactions();
    ASSERT_TRUE(engine::Engine::Get().RunUntil([this] { return Hero()->strength != 150; }, 5.f));
    // 150 - 100 leaves 50, which the second 100 then beats.
    EXPECT_EQ(Hero()->strength, 50) << "the first head";
    EXPECT_TRUE(Hero()->IsAlive);
    EXPECT_EQ(*calls, 0) << "the first impact ends nothing";
    ASSERT_TRUE(engine::Engine::Get().RunUntil([calls] { return *calls > 0; }, 5.f));
    EXPECT_FALSE(Hero()->IsAlive) << "the second head kills";
    // The extra two seconds would expose a late second callback.
    RunFor(2.f);
    EXPECT_EQ(*calls, 1);
}

TEST_F(DualDragonTest, AHeroThatSurvivesBothHeadsLosesTwice) {
    Build(1000, {{{EntityType::DUAL_DRAGON_1, 100}}});
    auto calls = StartReactions();
    RunFor(5.f);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(Hero()->strength, 800);
}

}  // namespace

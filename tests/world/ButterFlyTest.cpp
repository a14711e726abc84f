/*
 * Checks that a butterfly avoids its first exchange and can be beaten in the next one. The first
 * test plays two whole turns on the same floor; the second calls the dodge directly and samples
 * its path.
 */
#include "world/ButterFly.h"

#include "world/KindsFixture.h"

namespace {

class ButterFlyTest : public KindsTest {};

TEST_F(ButterFlyTest, DodgesTheFirstVisitAndFightsTheSecond) {
    Build(100, {{{EntityType::BUTTERFLY, 50}}}, {{{{EntityType::SWORD_1, 5}}}});
    auto* butterfly = At<ButterFly>(0);
    engine::Vec3 home = butterfly->GetNode()->LocalPosition();
    ASSERT_TRUE(Tap(EnemyFloor(0)));
    ASSERT_TRUE(engine::Ref<ButterFly>(butterfly).Get()) << "it flew off: still on its floor";
    // The dodged turn still ends normally, but nobody loses or earns strength.
    EXPECT_EQ(Hero()->strength, 100) << "no blow either way";
    EXPECT_EQ(butterfly->strength, 50);
    EXPECT_TRUE(butterfly->IsAlive);
    EXPECT_TRUE(butterfly->dodged);
    RunFor(2.f);
    EXPECT_NEAR(butterfly->GetNode()->LocalPosition().x, home.x, 1e-3f) << "back after its dodge";
    EXPECT_NEAR(butterfly->GetNode()->LocalPosition().y, home.y, 1e-3f);

    ASSERT_TRUE(Tap(EnemyFloor(0)));
    // Passes whether the fallen butterfly is already freed or still there but dead; the Ref is
    // checked before the raw pointer is used.
    EXPECT_FALSE(engine::Ref<ButterFly>(butterfly).Get() && butterfly->IsAlive);
    EXPECT_EQ(Hero()->strength, 150);
}

TEST_F(ButterFlyTest, TheDodgeRisesAndReturns) {
    Build(100, {{{EntityType::BUTTERFLY, 50}}});
    auto* butterfly = At<ButterFly>(0);
    engine::Vec3 home = butterfly->GetNode()->LocalPosition();
    butterfly->FlyAway();
    RunFor(0.55f);
    EXPECT_NEAR(butterfly->GetNode()->LocalPosition().x, home.x + 1.f, 1e-3f);
    EXPECT_NEAR(butterfly->GetNode()->LocalPosition().y, home.y + 1.f, 1e-3f);
    RunFor(0.4f);  // hovering until 1.0 s
    EXPECT_NEAR(butterfly->GetNode()->LocalPosition().y, home.y + 1.f, 1e-3f);
    // 1.55 s in total, by which time the descent that began at 1.0 s is over.
    RunFor(0.6f);
    EXPECT_NEAR(butterfly->GetNode()->LocalPosition().y, home.y, 1e-3f);
}

}  // namespace

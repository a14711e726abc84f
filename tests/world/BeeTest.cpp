/*
 * Tests a bee in two roles: flying out to sting the hero when the hero jumps back, and standing on
 * its own floor as a melee opponent. The first test steps time in small slices to tell the flight,
 * the bee's return and the delayed damage apart. The second puts the hero on the bee's floor and
 * plays the exchange by hand.
 */
#include "world/Bee.h"

#include "world/EffectControl.h"
#include "world/KindsFixture.h"

namespace {

class BeeTest : public KindsTest {};

TEST_F(BeeTest, StingsASecondAfterArrivingAndTheTurnDoesNotWait) {
    Build(1000, {{{EntityType::BEE, 200}}});
    auto* bee = At<Bee>(0);
    engine::Vec3 home = bee->Position();
    auto calls = StartReactions();
    RunFor(0.25f);
    EXPECT_NEAR(bee->Position().x, Hero()->Position().x + 0.5f, 0.01f);
    RunFor(0.9f);  // 1.15 s
    EXPECT_EQ(Hero()->strength, 1000) << "the sting is due 1 s after arrival";
    EXPECT_EQ(*calls, 1) << "home before the sting lands";
    EXPECT_NEAR(bee->Position().x, home.x, 0.01f);
    // Now 1.25 s in total: the bee had arrived by 0.25 s, so its sting has landed and 1000 - 200
    // leaves 800.
    RunFor(0.1f);
    EXPECT_EQ(Hero()->strength, 800);
    auto* effects = Hero()->GetComponent<EffectControl>();
    ASSERT_TRUE(effects) << "added to the hero by the first sting";
    ASSERT_EQ(effects->effectDatas.size(), 1u);
    EXPECT_EQ(effects->effectDatas[0].source.Get(), bee);
    EXPECT_EQ(effects->effectDatas[0].effect, Effect::BEE);
    RunFor(2.f);
    EXPECT_EQ(*calls, 1);
}

TEST_F(BeeTest, ASleepingBeeStaysButStillFightsOnItsFloor) {
    Build(100, {{}, {}, {}, {}, {{EntityType::BEE, 150}}});
    auto* bee = At<Bee>(4);
    ASSERT_TRUE(bee->isSleeping);
    auto calls = StartReactions();
    // The sleeping bee holds nothing up: the turn hears back before any time has passed.
    EXPECT_EQ(*calls, 1);
    RunFor(2.f);
    EXPECT_EQ(Hero()->strength, 100);
    Floor* floor = EnemyFloor(4);
    floor->AddPlayer(Hero(), true);
    auto done = std::make_shared<int>(0);
    Exchange(floor, [done] { ++*done; });
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 8.f));
    // 150 - 100 leaves 50, and the bee answers with those 50, not with its first 150.
    EXPECT_EQ(bee->strength, 50) << "blows subtract";
    EXPECT_EQ(Hero()->strength, 50) << "the bee strikes back in melee";
}

}  // namespace

/*
 * Checks an exchange in which the spider acts before the hero: the web shows at once, the spider's
 * hit lands, and the hero answers only if it survives. The hero is placed on the floor and
 * Exchange is called directly; its callback marks the end in both outcomes.
 */
#include "world/Spider.h"

#include "presentation/SkeletonAnimator.h"
#include "world/KindsFixture.h"

namespace {

class SpiderTest : public KindsTest {};

TEST_F(SpiderTest, StrikesFirstWithAWebThenTheHeroAnswers) {
    Build(100, {{{EntityType::SPIDER, 30}}}, {{{{EntityType::SWORD_1, 5}}}});
    auto* spider = At<Spider>(0);
    SkeletonAnimator* web = spider->web.Get();
    ASSERT_TRUE(web);
    EXPECT_FALSE(web->GetNode()->ActiveSelf()) << "hidden while idle";
    Floor* floor = EnemyFloor(0);
    floor->AddPlayer(Hero(), true);
    auto done = std::make_shared<int>(0);
    Exchange(floor, [done] { ++*done; });
    EXPECT_TRUE(web->GetNode()->ActiveSelf()) << "the web shoots out at once";
    EXPECT_EQ(Hero()->strength, 100);
    // 0.7 s falls inside the fade and 0.9 s is past its end at 0.8 s.
    RunFor(0.7f);
    EXPECT_TRUE(web->GetNode()->ActiveSelf()) << "fading from 0.6 s";
    RunFor(0.2f);
    EXPECT_FALSE(web->GetNode()->ActiveSelf()) << "gone 0.2 s later";
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 8.f));
    EXPECT_EQ(Hero()->strength, 70) << "struck by the spider first";
    EXPECT_FALSE(spider->IsAlive) << "then the hero's blow";
}

TEST_F(SpiderTest, AHeroKilledByTheWebStrikesNoMore) {
    // Equal strengths: 100 - 100 = 0 already counts as death, so the spider is not struck.
    Build(100, {{{EntityType::SPIDER, 100}}});
    Floor* floor = EnemyFloor(0);
    floor->AddPlayer(Hero(), true);
    auto done = std::make_shared<int>(0);
    Exchange(floor, [done] { ++*done; });
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 8.f));
    EXPECT_FALSE(Hero()->IsAlive);
    EXPECT_TRUE(At(0)->IsAlive);
}

}  // namespace

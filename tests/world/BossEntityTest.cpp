/*
 * Checks how bosses, and the bee that shares their level scheme, choose a skeleton and attack from
 * their worth, when they sleep, and that they drop their event listener when destroyed. Worth is
 * fixed by Build, so each level case builds a new world, while sleep is followed through a
 * shrinking tower.
 */
#include "world/BossEntity.h"

#include "presentation/SkeletonAnimator.h"
#include "world/Bee.h"
#include "world/KindsFixture.h"

namespace {

using Anim = AnimationDefine::ActionAnimation;

class BossEntityTest : public KindsTest {};

// The shown skeleton is the level's entry and the only one active.
void ExpectShown(const std::vector<engine::Ref<SkeletonAnimator>>& skeletons, SkeletonAnimator* current, int level,
                 const std::string& what) {
    // A failed assertion returns from this helper alone, which protects the indexing below; the
    // caller carries on with its next check.
    ASSERT_EQ(skeletons.size(), 3u) << what;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(skeletons[size_t(i)].Get()->GetNode()->ActiveSelf(), i == level) << what << ", skeleton " << i;
    EXPECT_EQ(current, skeletons[size_t(level)].Get()) << what;
}

TEST_F(BossEntityTest, LevelThresholdsPickSkeletonAndAttack) {
    struct Case {
        EntityType kind;
        int worth;
        int level;
        Anim attack;
    };
    // Neighbouring values show that a threshold belongs to the higher level: 499 is level 0 and
    // 500 is level 1. The steps are 500 and 2000 for the first two kinds, 600 and 1500 for the
    // others.
    const Case cases[] = {
        {EntityType::LICH_KING, 499, 0, Anim::Attack_LVL1},  {EntityType::LICH_KING, 500, 1, Anim::Attack_LVL2},
        {EntityType::LICH_KING, 1999, 1, Anim::Attack_LVL2}, {EntityType::LICH_KING, 2000, 2, Anim::Attack_LVL3},
        {EntityType::NINE_TAIL, 500, 1, Anim::Attack_LVL2},  {EntityType::NINE_TAIL, 2000, 2, Anim::Attack},
        {EntityType::BUTTERFLY, 599, 0, Anim::Attack_1},     {EntityType::BUTTERFLY, 600, 1, Anim::Attack_2},
        {EntityType::SPIDER, 1499, 1, Anim::Attack_2},       {EntityType::SPIDER, 1500, 2, Anim::Attack_3},
        {EntityType::BEE, 600, 1, Anim::Attack_2},           {EntityType::BEE, 1500, 2, Anim::Attack_3},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(10000, {{{c.kind, c.worth}}});
        std::string what = std::string(ToString(c.kind)) + " " + std::to_string(c.worth);
        // The bee is read through its own type; for other kinds this lookup gives null and the
        // boss branch runs.
        if (auto* bee = At<Bee>(0)) {
            EXPECT_EQ(bee->currentLevel, c.level) << what;
            EXPECT_EQ(bee->attackAnim, c.attack) << what;
            ExpectShown(bee->levelSkeletons, bee->skeletonAnimator.Get(), c.level, what);
        } else {
            auto* boss = At<BossEntity>(0);
            ASSERT_TRUE(boss) << what;
            EXPECT_EQ(boss->currentLevel, c.level) << what;
            EXPECT_EQ(boss->attackAnim, c.attack) << what;
            ExpectShown(boss->levelSkeletons, boss->skeletonAnimator.Get(), c.level, what);
        }
        TearDown();
    }
}

TEST_F(BossEntityTest, SleepsHighInItsTowerAndWakesAsItShrinks) {
    // The butterfly at index 3 is awake and the spider at index 4 sleeps. Removing the bottom
    // floor moves the spider to index 3, so the last check reads the spider, now awake.
    Build(10000, {{{EntityType::SWORD_1, 1}}, {}, {}, {{EntityType::BUTTERFLY, 10}}, {{EntityType::SPIDER, 10}}});
    EXPECT_FALSE(At<BossEntity>(3)->isSleeping);
    EXPECT_TRUE(At<BossEntity>(4)->isSleeping);
    EnemyTower()->RemoveFloor(0, nullptr);
    RunFor(1.f);
    EXPECT_FALSE(At<BossEntity>(3)->isSleeping);
}

TEST_F(BossEntityTest, StopsListeningWhenDestroyed) {
    Build(10000, {{{EntityType::BUTTERFLY, 10}, {EntityType::SPIDER, 10}}});
    EXPECT_EQ(EventSystemServiceStatic::ListenerCount("OnEnemyDie"), 2u);
    engine::Node::Destroy(At(0, 0)->GetNode());
    // Destroy takes effect with the frame, so one must run before the listener count drops from
    // two to one.
    RunFrames(1);
    EXPECT_EQ(EventSystemServiceStatic::ListenerCount("OnEnemyDie"), 1u);
}

}  // namespace

/*
 * Covers an enemy that absorbs the strength of others that fall in its tower. The gain arrives
 * about one second after the death, and the level is checked again with the new strength, which
 * can swap the skeleton and attack animation. Sleeping foxes gain nothing, and some kinds die
 * without the event that feeds them. The tests strike victims directly and step time around the
 * one-second delay.
 */
#include "world/NineTail.h"

#include "presentation/SkeletonAnimator.h"
#include "world/KindsFixture.h"

namespace {

using Anim = AnimationDefine::ActionAnimation;

class NineTailTest : public KindsTest {};

TEST_F(NineTailTest, AbsorbsAFallenEnemyASecondLaterAndLevelsUp) {
    Build(10000, {{{EntityType::SWORD_1, 40}}, {{EntityType::NINE_TAIL, 480}}});
    auto* fox = At<NineTail>(1);
    ASSERT_EQ(fox->currentLevel, 0);
    At(0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    // The checks bracket the delay: nothing at 0.95 s, and 480 + 40 = 520 at 1.05 s.
    RunFor(0.95f);
    EXPECT_EQ(fox->strength, 480);
    EXPECT_EQ(fox->currentLevel, 0);
    RunFor(0.1f);
    EXPECT_EQ(fox->strength, 520);
    EXPECT_EQ(fox->originStrength, 520);
    EXPECT_EQ(fox->currentLevel, 1) << "the check after the gain";
    EXPECT_EQ(fox->attackAnim, Anim::Attack_LVL2);
    EXPECT_EQ(fox->skeletonAnimator.Get(), fox->levelSkeletons[1].Get());
    EXPECT_TRUE(PriestBuffEffectController::Instance()->EffectOn(fox->GetNode()));
}

TEST_F(NineTailTest, WhoIsAbsorbed) {
    struct Case {
        const char* what;
        Floors floors;
        int victimFloor;
        int expected;
    };
    // The awake fox ends at 100 + 250 = 350; in the other cases it keeps its 100.
    const Case cases[] = {
        {"awake, a sword of 250", {{{EntityType::SWORD_1, 250}}, {{EntityType::NINE_TAIL, 100}}}, 0, 350},
        {"asleep on floor 4", {{{EntityType::SWORD_1, 250}}, {}, {}, {}, {{EntityType::NINE_TAIL, 100}}}, 0, 100},
        {"a bone dies without the event", {{{EntityType::LICH_KING_BONE_1, 250}}, {{EntityType::NINE_TAIL, 100}}}, 0, 100},
        {"a bomber dies without the event", {{{EntityType::BOMBER_1, 250}}, {{EntityType::NINE_TAIL, 100}}}, 0, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(10000, c.floors);
        NineTail* fox = nullptr;
        // The fox stands on floor 1 or 4 depending on the case. At gives null for an empty floor
        // or another kind, so the search simply moves on.
        for (int i = 0; i < 5 && !fox; ++i) fox = At<NineTail>(i);
        ASSERT_TRUE(fox) << c.what;
        At(c.victimFloor)->ReceiveDamage(1000, nullptr, EntityType::NONE);
        RunFor(1.5f);
        EXPECT_EQ(fox->strength, c.expected) << c.what;
        TearDown();
    }
}

TEST_F(NineTailTest, ItsOwnDeathIsNotAbsorbed) {
    Build(10000, {{{EntityType::NINE_TAIL, 100}, {EntityType::NINE_TAIL, 70}}});
    auto* second = At<NineTail>(0, 1);
    At(0, 0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    RunFor(1.5f);
    // 70 + 100: foxes feed on each other, though not on themselves.
    EXPECT_EQ(second->strength, 170) << "another fox absorbs it";
    second->ReceiveDamage(1000, nullptr, EntityType::NONE);
    // Read after the blow, because the damage itself may change the strength.
    int left = second->strength;
    RunFor(0.9f);
    ASSERT_TRUE(engine::Ref<NineTail>(second).Get()) << "still dying";
    EXPECT_EQ(second->strength, left) << "its own death is not absorbed";
}

}  // namespace

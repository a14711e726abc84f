/*
 * Covers an enemy that answers deaths in its tower by raising a bone where the fallen stood. The
 * bone joins the floor's occupant list at once, but its node stays inactive until the lich king's
 * attack animation ends. The tests therefore check the list right after ReceiveDamage and step
 * time only to see the bone appear. The strongest awake lich king alone reacts, and its strength
 * decides the bone's type and strength. Several tests kill a victim directly with 1000 damage,
 * which leaves the hero and the turn logic out.
 */
#include "world/LichKing.h"

#include "presentation/SkeletonAnimator.h"
#include "world/KindsFixture.h"
#include "world/LichKingBone.h"

namespace {

class LichKingTest : public KindsTest {
protected:
    // Bones standing on a floor, hidden ones included.
    int BonesOn(int floor) const {
        // Inactive bones count too, because the occupant list holds them from the moment they are
        // raised.
        int n = 0;
        for (Entity* e : EnemyFloor(floor)->Enemies()) n += dynamic_cast<LichKingBone*>(e) != nullptr;
        return n;
    }
};

TEST_F(LichKingTest, RaisesAHiddenBoneInTheFallenPlace) {
    Build(10000, {{{EntityType::SWORD_1, 10}, {EntityType::SWORD_2, 20}, {EntityType::SWORD_3, 30}},
                  {{EntityType::LICH_KING, 300}}});
    Entity* middle = At(0, 1);
    // The position is saved before the blow, since the fallen sword may not be used afterwards.
    engine::Vec3 at = middle->Position();
    middle->ReceiveDamage(1000, nullptr, EntityType::NONE);
    // No time is stepped between the blow and this lookup: the bone has to be in slot 1 already.
    auto* bone = At<LichKingBone>(0, 1);
    ASSERT_TRUE(bone) << "the bone takes the sword's place in the fight order";
    EXPECT_EQ(EnemyFloor(0)->Enemies().size(), 3u);
    EXPECT_EQ(bone->entityType, EntityType::LICH_KING_BONE_1);
    EXPECT_EQ(bone->strength, 100);
    EXPECT_NEAR(bone->Position().x, at.x, 0.01f);
    EXPECT_FALSE(bone->GetNode()->ActiveSelf()) << "hidden until the lich king's attack ends";
    ASSERT_TRUE(engine::Engine::Get().RunUntil([bone] { return bone->GetNode()->ActiveSelf(); }, 3.f));
    EXPECT_TRUE(PriestBuffEffectController::Instance()->EffectOn(bone->GetNode()));
}

TEST_F(LichKingTest, TheBoneGrowsWithTheLichKingsLevel) {
    struct Case {
        int worth;
        EntityType bone;
        int strength;
    };
    // A worth of 300 gives the first bone with 100, 500 the second with 500, and 2000 the same
    // second bone with 1500. Type and strength therefore change at different levels.
    const Case cases[] = {{300, EntityType::LICH_KING_BONE_1, 100},
                          {500, EntityType::LICH_KING_BONE_2, 500},
                          {2000, EntityType::LICH_KING_BONE_2, 1500}};
    for (const Case& c : cases) {
        // gtest has already run SetUp once and runs TearDown once more after the loop, so both
        // must bear being repeated. Each case gets a fresh engine and tower.
        SetUp();
        Build(10000, {{{EntityType::SWORD_1, 10}}, {{EntityType::LICH_KING, c.worth}}});
        At(0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
        auto* bone = At<LichKingBone>(0);
        ASSERT_TRUE(bone) << c.worth;
        EXPECT_EQ(bone->entityType, c.bone) << c.worth;
        EXPECT_EQ(bone->strength, c.strength) << c.worth;
        TearDown();
    }
}

TEST_F(LichKingTest, OnlyTheStrongestAwakeLichKingRaises) {
    struct Case {
        const char* what;
        Floors floors;
        int raisingFloor;  // whose lich king plays its attack; -1 for nobody
    };
    // Floors count from the bottom, starting at 0, and the empty braces are floors without
    // occupants that only add height. In the second case the 800 one stands on floor 4 and sleeps,
    // so the weaker one on floor 1 raises the bone.
    const Case cases[] = {
        {"300 and 800 awake: the 800 one",
         {{{EntityType::SWORD_1, 10}}, {{EntityType::LICH_KING, 300}}, {{EntityType::LICH_KING, 800}}}, 2},
        {"the 800 one sleeps: the 300 one",
         {{{EntityType::SWORD_1, 10}}, {{EntityType::LICH_KING, 300}}, {}, {}, {{EntityType::LICH_KING, 800}}}, 1},
        {"a lone lich king on floor 4 sleeps", {{{EntityType::SWORD_1, 10}}, {}, {}, {}, {{EntityType::LICH_KING, 800}}}, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(10000, c.floors);
        At(0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
        EXPECT_EQ(BonesOn(0), c.raisingFloor < 0 ? 0 : 1) << c.what;
        if (c.raisingFloor >= 0) {
            auto* king = At<LichKing>(c.raisingFloor);
            // The attack animation tells which lich king reacted, which the bone alone would not
            // show.
            EXPECT_EQ(king->skeletonAnimator.Get()->CurrentAnimation(), king->attackAnim) << c.what;
        }
        TearDown();
    }
}

TEST_F(LichKingTest, WakesAsAFloorBelowIsRemoved) {
    Build(10000, {{{EntityType::SWORD_1, 10}}, {{EntityType::SWORD_1, 10}}, {}, {}, {{EntityType::LICH_KING, 300}}});
    bool removed = false;
    // Taking out the empty floor 2 moves the lich king from floor 4 to floor 3, where it is awake.
    // The callback reports the end of the removal, so the blow must wait for it.
    EnemyTower()->RemoveFloor(2, [&removed] { removed = true; });
    RunFor(1.f);
    ASSERT_TRUE(removed);
    At(0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    EXPECT_EQ(BonesOn(0), 1);
}

TEST_F(LichKingTest, SomeDeathsRaiseNothing) {
    // A bone archer, a bomber and a bone itself leave no new bone behind.
    const EntityType kinds[] = {EntityType::BONE_ARCHER_1, EntityType::BOMBER_2, EntityType::LICH_KING_BONE_1};
    for (EntityType kind : kinds) {
        SetUp();
        Build(10000, {{{kind, 10}, {EntityType::SWORD_1, 5}}, {{EntityType::LICH_KING, 300}}});
        At(0, 0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
        RunFor(1.f);
        EXPECT_EQ(BonesOn(0), 0) << ToString(kind);
        // The one occupant left is the sword of 5, so the victim is gone and nothing took its
        // place.
        EXPECT_EQ(EnemyFloor(0)->Enemies().size(), 1u) << ToString(kind);
        TearDown();
    }
}

TEST_F(LichKingTest, TwoDeathsAtOnceShowBothBones) {
    // The second raise restarts the attack animation; the first bone must not stay hidden.
    Build(10000, {{{EntityType::SWORD_1, 10}}, {{EntityType::SWORD_1, 10}}, {{EntityType::LICH_KING, 300}}});
    At(0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    // A tenth of a second is short enough for the second death to come while the attack for the
    // first still plays.
    RunFor(0.1f);
    At(1)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    RunFor(3.f);
    auto* first = At<LichKingBone>(0);
    auto* second = At<LichKingBone>(1);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->GetNode()->ActiveSelf());
    EXPECT_TRUE(second->GetNode()->ActiveSelf());
}

TEST_F(LichKingTest, TheRaisedBoneMustBeBeatenToClearTheFloor) {
    Build(10000, {{{EntityType::SWORD_1, 10}}, {{EntityType::LICH_KING, 300}}}, {{{{EntityType::SWORD_1, 5}}}});
    Floor* floor = EnemyFloor(0);
    // This turn kills the sword, but the raised bone keeps the floor occupied. The second tap
    // beats the bone and only then is the floor removed.
    ASSERT_TRUE(Tap(floor));
    EXPECT_TRUE(EnemyTower()->ContainsFloor(floor)) << "the floor was not cleared";
    ASSERT_TRUE(At<LichKingBone>(0));
    ASSERT_TRUE(Tap(floor));
    EXPECT_FALSE(EnemyTower()->ContainsFloor(floor)) << "a fallen bone raises no new bone";
}

}  // namespace

namespace {
// A goblin that hands its place to a newcomer has left the occupant list when its death is
// announced: the bone goes to the end of the floor, where the floor puts an unplaced occupant.
TEST_F(LichKingTest, AGoblinThatLeavesANewcomerStillRaisesABoneAtTheEnd) {
    // The third field is the goblin's data: it leaves a SWORD_2 behind when it falls.
    Build(10000, {{{EntityType::GOBLIN_1, 10, "SWORD_2+30"}, {EntityType::SWORD_1, 5}},
                  {{EntityType::LICH_KING, 300}}});
    At(0, 0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    RunFor(3.f);
    std::vector<Entity*> floor = EnemyFloor(0)->Enemies();
    // Three occupants: the newcomer, the untouched sword and the bone.
    ASSERT_EQ(floor.size(), 3u);
    EXPECT_EQ(floor[0]->entityType, EntityType::SWORD_2) << "the newcomer in the goblin's place";
    EXPECT_EQ(floor[1]->entityType, EntityType::SWORD_1);
    auto* bone = dynamic_cast<LichKingBone*>(floor[2]);
    ASSERT_TRUE(bone) << "the bone is raised at the end";
    EXPECT_TRUE(bone->GetNode()->ActiveSelf());
}
}  // namespace

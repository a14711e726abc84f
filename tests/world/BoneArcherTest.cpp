/*
 * Checks the legacy of a dying archer: half a second after its death, its worth goes to the first
 * occupant left on the same floor. The tests kill it with a direct blow, let the delay pass, then
 * compare strengths there and on the floor above.
 */
#include "world/BoneArcher.h"

#include "world/KindsFixture.h"

namespace {

class BoneArcherTest : public KindsTest {};

TEST_F(BoneArcherTest, PassesItsWorthToTheNextOccupantHalfASecondAfterDying) {
    Build(1000, {{{EntityType::BONE_ARCHER_1, 400}, {EntityType::SWORD_1, 100}, {EntityType::SWORD_2, 50}}});
    // Both are fetched while the archer still stands, since its death shifts the indices.
    Entity* heir = At(0, 1);
    Entity* last = At(0, 2);
    At(0, 0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    // The checks at 0.45 s and 0.55 s surround the delay; the heir then holds 100 + 400.
    RunFor(0.45f);
    EXPECT_EQ(heir->strength, 100);
    RunFor(0.1f);
    EXPECT_EQ(heir->strength, 500);
    EXPECT_EQ(heir->originStrength, 500);
    EXPECT_EQ(last->strength, 50) << "only the new first occupant";
    EXPECT_TRUE(PriestBuffEffectController::Instance()->EffectOn(heir->GetNode()));
}

TEST_F(BoneArcherTest, KilledFromBehindItPassesToTheFirstOccupant) {
    // Stars or a pet can kill an archer that is not first: the legacy goes to whoever is first.
    Build(1000, {{{EntityType::SWORD_1, 100}, {EntityType::BONE_ARCHER_1, 400}}, {{EntityType::SWORD_1, 30}}});
    Entity* first = At(0, 0);
    At(0, 1)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    RunFor(1.f);
    EXPECT_EQ(first->strength, 500);
    EXPECT_EQ(At(1, 0)->strength, 30);
}

TEST_F(BoneArcherTest, AloneOnItsFloorNobodyGains) {
    // The upper floor has an occupant, so a legacy that left its own floor would show.
    Build(1000, {{{EntityType::BONE_ARCHER_1, 400}}, {{EntityType::SWORD_1, 30}}});
    At(0, 0)->ReceiveDamage(1000, nullptr, EntityType::NONE);
    RunFor(1.f);
    EXPECT_EQ(At(1, 0)->strength, 30);
}

TEST_F(BoneArcherTest, ADestroyedArcherPassesNothingOn) {
    Build(1000, {{{EntityType::BONE_ARCHER_1, 400}, {EntityType::SWORD_1, 100}}});
    Entity* archer = At(0, 0);
    Entity* heir = At(0, 1);
    archer->ReceiveDamage(1000, nullptr, EntityType::NONE);
    RunFor(0.2f);
    // At 0.2 s the legacy is still pending, and destroying the archer's node must cancel it.
    engine::Node::Destroy(archer->GetNode());
    RunFor(1.f);
    EXPECT_EQ(heir->strength, 100);
}

}  // namespace

/*
 * Checks when a priest's buff lands, whom it reaches and by how much. The tests build small
 * towers, start the reactions that follow the hero's jump back, step the simulated clock with
 * RunFor and read the strengths. One test hands a priest its steps directly, and the last runs an
 * exchange on the priest's own floor instead.
 */
#include "world/Priest.h"

#include <memory>

#include "world/KindsFixture.h"

namespace {

class PriestTest : public KindsTest {};

TEST_F(PriestTest, TwoPriestsNoteTheirStrengthAtTheSameMoment) {
    Build(1000, {{{EntityType::PRIEST_1, 50}, {EntityType::PRIEST_1, 70}}});
    auto calls = StartReactions();
    RunFor(0.45f);
    EXPECT_EQ(At(0, 0)->strength, 50) << "the buff lands half a second after the jump back";
    EXPECT_EQ(*calls, 0);
    RunFor(0.15f);
    // Each priest gives the strength it had before either buff landed, so both reach 50 + 70 =
    // 120. Applied one after the other, the second buff would carry 120 and lift the first priest
    // to 170.
    EXPECT_EQ(At(0, 0)->strength, 120);
    EXPECT_EQ(At(0, 1)->strength, 120);
    EXPECT_EQ(*calls, 1);
    auto* buffs = PriestBuffEffectController::Instance();
    EXPECT_TRUE(buffs->EffectOn(At<Enemy>(0, 0)->GetNode()));
    EXPECT_TRUE(buffs->EffectOn(At<Enemy>(0, 1)->GetNode()));
}

TEST_F(PriestTest, BuffsOnlyItsTwoNeighbours) {
    Build(1000, {{{EntityType::SWORD_1, 10}, {EntityType::PRIEST_1, 30}, {EntityType::SWORD_2, 20}},
                 {{EntityType::SWORD_1, 5}}});
    StartReactions();
    RunFor(1.f);
    EXPECT_EQ(At(0, 0)->strength, 40);
    EXPECT_EQ(At(0, 1)->strength, 30) << "not itself";
    EXPECT_EQ(At(0, 2)->strength, 50);
    EXPECT_EQ(At(1, 0)->strength, 5) << "other floors are not neighbours";
}

// The priest decides nothing: whom its buff reaches and by how much are its turn's steps, even
// where its own floor would say otherwise.
TEST_F(PriestTest, BuffsWhomItsStepsNameByTheirAmounts) {
    Build(1000, {{{EntityType::SWORD_1, 10}, {EntityType::PRIEST_1, 30}, {EntityType::SWORD_2, 20}},
                 {{EntityType::SWORD_1, 5}}});
    auto done = std::make_shared<int>(0);
    // The step targets the enemy on the floor above with 7, so 5 becomes 12; the priest's own 30
    // plays no part.
    At<Priest>(0, 1)->ActionAfterMCJumpBack({{solver::Beat::BUFF, engine::Ref<Entity>(At(1, 0)), 7}}, [done] { ++*done; });
    RunFor(1.f);
    EXPECT_EQ(*done, 1);
    EXPECT_EQ(At(1, 0)->strength, 12);
    EXPECT_EQ(At(0, 0)->strength, 10) << "a neighbour no step names";
    EXPECT_EQ(At(0, 2)->strength, 20);
}

TEST_F(PriestTest, NeverStrikesBack) {
    Build(100, {{{EntityType::PRIEST_1, 300}}});
    Floor* floor = EnemyFloor(0);
    floor->AddPlayer(Hero(), true);
    auto done = std::make_shared<int>(0);
    Exchange(floor, [done] { ++*done; });
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 5.f));
    EXPECT_TRUE(Hero()->IsAlive);
    EXPECT_EQ(Hero()->strength, 100);
}

}  // namespace

// Every reaction to the hero's jump back calls back exactly once, whatever happens meanwhile;
// otherwise the turn never ends and no tap is accepted again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Log.h"
#include "world/Enemy.h"
#include "world/KindsFixture.h"
#include "world/Priest.h"

namespace {

class ReactionTest : public KindsTest {
protected:
    // Writes one line per floor, with KIND=strength for each occupant and marks for dead or hidden
    // ones. It is streamed into an assertion, so GoogleTest builds it only when that assertion
    // fails, showing the towers as the stuck turn left them.
    std::string Dump() const {
        std::string out;
        for (size_t t = 0; t < game->EnemyTowers().size(); ++t)
            for (int f = 0; f < EnemyTower(t)->FloorCount(); ++f) {
                out += "\n tower " + std::to_string(t) + " floor " + std::to_string(f) + ":";
                for (Entity* e : EnemyFloor(f, t)->Enemies())
                    out += " " + std::string(ToString(e->entityType)) + "=" + std::to_string(e->strength) +
                           (e->IsAlive ? "" : "(dead)") + (e->GetNode()->ActiveInHierarchy() ? "" : "(hidden)");
            }
        return out;
    }
};

TEST_F(ReactionTest, ADestroyedEnemyStillEndsItsReaction) {
    struct Case {
        EntityType kind;
        float destroyAfter;  // seconds into the reaction
    };
    // Each delay must fall before that kind's callback, or the ASSERT on the count stops the test.
    // Kinds with two delays are cut off at two stages of the reaction, such as a priest at 0.1 s
    // and 0.4 s, both ahead of its buff at half a second.
    const Case cases[] = {
        {EntityType::ARCHER, 0.1f},      {EntityType::ARCHER, 0.25f},  // before and after the launch
        {EntityType::WIZARD, 0.25f},     {EntityType::DRAGON, 0.25f},
        {EntityType::DUAL_DRAGON_1, 0.1f}, {EntityType::DUAL_DRAGON_1, 0.6f},
        {EntityType::BONE_ARCHER_1, 0.25f},
        {EntityType::VAMPIRE_1, 0.1f},   {EntityType::VAMPIRE_1, 0.5f},
        {EntityType::BEE, 0.1f},         {EntityType::BEE, 0.5f},
        {EntityType::PRIEST_1, 0.1f},    {EntityType::PRIEST_1, 0.4f},
    };
    for (const Case& c : cases) {
        SetUp();
        // The hero's 100000 dwarfs the strength of 10, so it outlives the reaction, and the
        // SWORD_1 keeps the floor occupied once its neighbour is destroyed.
        Build(100000, {{{c.kind, 10}, {EntityType::SWORD_1, 10}}});
        engine::Log::Capture log;
        auto calls = StartReactions();
        RunFor(c.destroyAfter);
        ASSERT_EQ(*calls, 0) << ToString(c.kind) << ": still reacting at " << c.destroyAfter;
        engine::Node::Destroy(At(0, 0)->GetNode());
        RunFor(3.f);
        EXPECT_EQ(*calls, 1) << ToString(c.kind) << " destroyed after " << c.destroyAfter << " s";
        // One callback is not proof enough: the log must also lack the message about a turn that
        // could not end.
        EXPECT_EQ(log.Count("A turn could not end"), 0u)
            << ToString(c.kind) << " destroyed after " << c.destroyAfter << " s: its reaction ended, it was not lost";
        TearDown();
    }
}

// The kinds decide nothing: a reaction deals and drinks what its steps say, whatever the kind's
// own strength, and an enemy given no steps stays home, awake or not.
TEST_F(ReactionTest, AReactionPlaysTheAmountsOfItsSteps) {
    using solver::Beat;
    struct Case {
        EntityType kind;
        ReactionSteps steps;  // no target: the hero
        int heroLoses;
        int kindGains;
    };
    // The amounts differ from the kind's own strength of 10, so using that instead would show. Two
    // shots of 3 and 4 cost the hero 7; the vampire's BLOOD 5 lifts it from 10 to 15 while its
    // BITE 6 leaves the hero 994. Rows without steps change nothing yet still call back once.
    const Case cases[] = {
        {EntityType::ARCHER, {{Beat::SHOT_FIRED, {}, 0}, {Beat::SHOT_LANDED, {}, 7}}, 7, 0},
        {EntityType::DUAL_DRAGON_1, {{Beat::SHOT_LANDED, {}, 3}, {Beat::SHOT_LANDED, {}, 4}}, 7, 0},
        {EntityType::VAMPIRE_1, {{Beat::BLOOD, {}, 5}, {Beat::BITE, {}, 6}}, 6, 5},
        {EntityType::BEE, {{Beat::STING, {}, 9}}, 9, 0},
        {EntityType::ARCHER, {}, 0, 0},
        {EntityType::DUAL_DRAGON_1, {}, 0, 0},
        {EntityType::VAMPIRE_1, {}, 0, 0},
        {EntityType::BEE, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(1000, {{{c.kind, 10}, {EntityType::SWORD_1, 10}}});
        auto calls = std::make_shared<int>(0);
        At<Enemy>(0, 0)->ActionAfterMCJumpBack(c.steps, [calls] { ++*calls; });
        RunFor(3.f);
        const std::string what = std::string(ToString(c.kind)) + " with " + std::to_string(c.steps.size()) + " steps";
        EXPECT_EQ(*calls, 1) << what;
        EXPECT_EQ(Hero()->strength, 1000 - c.heroLoses) << what;
        EXPECT_EQ(At(0, 0)->strength, 10 + c.kindGains) << what;
        TearDown();
    }
}

TEST_F(ReactionTest, AReplacedPriestRoutineReleasesItsTurn) {
    Build(1000, {{{EntityType::PRIEST_1, 10}, {EntityType::SWORD_1, 10}}});
    auto* priest = At<Priest>(0, 0);
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    const ReactionSteps buff{{solver::Beat::BUFF, engine::Ref<Entity>(At(0, 1)), 10}};
    priest->ActionAfterMCJumpBack(buff, [first] { ++*first; });
    RunFor(0.1f);
    // The second start comes at 0.1 s, before the first buff lands. It must cancel the first
    // routine and run its callback within this very call, since no time passes before the check.
    priest->ActionAfterMCJumpBack(buff, [second] { ++*second; });
    EXPECT_EQ(*first, 1) << "the cancelled routine's turn is told it ended";
    RunFor(1.f);
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*second, 1);
    // 10 + 10 = 20; a buff from both routines would give 30.
    EXPECT_EQ(At(0, 1)->strength, 20) << "one buff, from the routine that ran";
}

TEST_F(ReactionTest, EveryKindReactsAndEveryTurnEnds) {
    // A tower where every kind that acts after the jump back stands awake, plus the reactive
    // bosses; a hero strong enough to clear it floor by floor.
    // Vampires double every turn: they stand low so that they fall early.
    Build(2000000,
          {{{EntityType::VAMPIRE_2, 10}, {EntityType::ARCHER, 11}, {EntityType::WIZARD, 12}},
           {{EntityType::DRAGON, 13}, {EntityType::DUAL_DRAGON_1, 14}, {EntityType::PRIEST_1, 15}},
           {{EntityType::VAMPIRE_1, 16}, {EntityType::BEE, 17}, {EntityType::BONE_ARCHER_1, 18}},
           {{EntityType::BOMBER_1, 19}, {EntityType::SPIDER, 20}, {EntityType::BUTTERFLY, 21}},
           {{EntityType::NINE_TAIL, 22}, {EntityType::LICH_KING, 23}, {EntityType::GOBLIN_1, 24, "SWORD_1+5"}},
           {{EntityType::WERE_WOLF_1, 25}, {EntityType::ENEMY_SHIELD_1, 26}, {EntityType::DUAL_SWORD_1, 27}}},
          {{{{EntityType::SWORD_1, 5}}}});
    // Kept to check later that the cleared tower itself became the hero's.
    Tower* tower = EnemyTower();
    int turns = 0;
    // Clearing the first tower leaves one of the two, which ends the loop; the limit of 120 turns
    // stops it if the tower cannot be cleared.
    while (game->EnemyTowers().size() == 2 && turns < 120) {
        ASSERT_TRUE(Hero()->IsAlive) << "turn " << turns;
        // Index 0 is tapped every time: a removed floor lets those above move down an index, so
        // this works up through the tower.
        ASSERT_TRUE(Tap(EnemyFloor(0), 30.f)) << "turn " << turns << " never ended" << Dump();
        ++turns;
    }
    EXPECT_EQ(game->EnemyTowers().size(), 1u) << "the tower was cleared";
    EXPECT_EQ(game->MyTower(), tower);
    // Six floors of three make 18 occupants, so at least 19 turns are required.
    EXPECT_GT(turns, 18) << "every occupant took at least one turn";
}

}  // namespace

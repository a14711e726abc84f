// The exchange plays the blows the rules resolved, whatever the strengths on screen would say:
// each case hands the floor a plan that contradicts the plain comparison, and the scene must
// show the plan's numbers, falls and answers.
#include <memory>
#include <string>
#include <vector>

#include "world/Enemy.h"
#include "world/KindsFixture.h"

namespace {

class ExchangePlanTest : public KindsTest {};

using Blow = ExchangePlan::Blow;

// Each case puts a hero of 100 against one occupant, plays a handwritten plan through Combat and
// compares the end state with the plan's numbers.
TEST_F(ExchangePlanTest, TheSceneShowsThePlannedBlowsNotItsOwnComparison) {
    struct Case {
        const char* what;
        EntityType kind;
        int occupant;
        int heroArmor;
        ExchangePlan::Opening opening;
        std::vector<Blow> blows;
        // afterwards
        bool occupantStands;
        // Compared only when the occupant stands, so the cases where it falls carry a plain 0.
        int occupantShows;
        int occupantShield;  // checked for a shield bearer
        bool heroStands;
        int heroShows;
        int heroArmorAfter;
    };
    using O = ExchangePlan::Opening;
    // In a blow, `shows` is the strength the struck side ends with. In the first case a hero of
    // 100 would beat 30 by comparison, yet the plan keeps the occupant at 30 and its answer leaves
    // the hero at 70. Felling adds nothing to the hero at this stage: after felling 300 it still
    // shows 100.
    const Case cases[] = {
        {"a weaker occupant the plan leaves standing answers", EntityType::SWORD_1, 30, 0, O::HERO,
         {Blow{.amount = 100, .shows = 30}, Blow{.onHero = true, .amount = 30, .shows = 70}}, true, 30, 0, true, 70, 0},
        {"a stronger occupant the plan fells does not answer", EntityType::SWORD_1, 300, 0, O::HERO,
         {Blow{.amount = 100, .shows = 300, .fells = true}}, false, 0, 0, true, 100, 0},
        {"the occupant opens, then falls", EntityType::SWORD_1, 50, 0, O::OCCUPANT,
         {Blow{.onHero = true, .amount = 50, .shows = 50}, Blow{.amount = 50, .shows = 50, .fells = true}}, false, 0, 0, true, 50, 0},
        {"a shield takes the blow and the bearer answers", EntityType::ENEMY_SHIELD_1, 50, 0, O::HERO,
         {Blow{.amount = 100, .shows = 50, .shield = -50}, Blow{.onHero = true, .amount = 50, .shows = 50}}, true, 50, -50, true, 50, 0},
        {"armour takes the occupant's blow", EntityType::SWORD_1, 500, 40, O::HERO,
         {Blow{.amount = 100, .shows = 400}, Blow{.onHero = true, .amount = 30, .shows = 100, .armor = 10}}, true, 400, 0, true, 100, 10},
        // (the occupant then takes the fallen hero's worth, 100)
        {"a blow the plan says fells the hero", EntityType::SWORD_1, 5, 0, O::OCCUPANT,
         {Blow{.onHero = true, .amount = 5, .shows = 100, .fells = true}}, true, 105, 0, false, 100, 0},
        {"a hero the plan leaves without an answer is not struck", EntityType::SWORD_1, 30, 0, O::HERO,
         {Blow{.amount = 100, .shows = 20}}, true, 20, 0, true, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Build(100, {{{c.kind, c.occupant}}}, {{{{EntityType::SWORD_1, 5}}}});
        // Held as a Ref because a felled occupant may be freed before the checks below.
        engine::Ref<Entity> occupant(At(0));
        ASSERT_TRUE(occupant.Get());
        // Set on the hero directly, since the level built here holds no armour to pick up.
        Hero()->armor = c.heroArmor;
        Floor* floor = EnemyFloor(0);
        floor->AddPlayer(Hero(), true);
        // Filled by hand rather than by PlanFor, which would resolve the blows from the real
        // strengths and agree with them.
        ExchangePlan plan;
        plan.resolved = true;
        plan.opening = c.opening;
        plan.blows.assign(c.blows.begin(), c.blows.end());
        auto done = std::make_shared<int>(0);
        floor->Combat(plan, [done] { ++*done; });
        // The limit of 8 s turns an exchange that never reports back into a failure instead of an
        // endless loop.
        ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 8.f));
        EXPECT_EQ(*done, 1);
        Entity* o = occupant.Get();
        // An occupant that has been freed counts as fallen, the same as one still present but not
        // alive.
        EXPECT_EQ(o && o->IsAlive, c.occupantStands);
        if (c.occupantStands && o) {
            EXPECT_EQ(o->strength, c.occupantShows);
            if (auto* bearer = dynamic_cast<EnemyShield*>(o)) {
                EXPECT_EQ(bearer->shield, c.occupantShield);
            }
        }
        EXPECT_EQ(Hero()->IsAlive, c.heroStands);
        // Checked for a fallen hero too: its felling blow says `shows` = 100, so that number
        // stays.
        EXPECT_EQ(Hero()->strength, c.heroShows);
        EXPECT_EQ(Hero()->armor, c.heroArmorAfter);
        TearDown();
    }
}

}  // namespace

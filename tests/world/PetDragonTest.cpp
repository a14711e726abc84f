/*
 * Follows a pet from its egg on the hero's tower to its part in a fight: it hatches, flies to the
 * hero, keeps a share of the hero's strength and strikes ahead of the hero. The fight tests wait
 * for `complete` before starting an exchange, so that the pet is ready to take part.
 */
#include "world/PetDragon.h"

#include "engine/Time.h"
#include "world/KindsFixture.h"

namespace {

class PetDragonTest : public KindsTest {
protected:
    // A hero of `strength` standing on the floor of a pet egg, enemies as given.
    void BuildWithEgg(int strength, const Floors& enemies) {
        // The hero's tower has 3 floors by default and the hero starts on 3 / 2 = 1, the egg's own
        // floor.
        Build(strength, enemies, {{{{EntityType::SWORD_1, 1}}}}, {{1, EntityData(EntityType::PET_DRAGON_1, 0)}});
        egg = OnMyFloor<PetDragon>(1);
        ASSERT_TRUE(egg);
    }
    PetDragon* egg = nullptr;
};

TEST_F(PetDragonTest, ShareOfTheHerosStrengthIsTruncated) {
    struct Case {
        int percent, strength, share;
    };
    // Fractions are dropped towards zero: 15% of 99 is 14.85 and gives 14, 10% of -95 gives -9. In
    // the last case 100 * 2000000000 does not fit in 32 bits, so the product needs a wider type.
    const Case cases[] = {{10, 95, 9}, {10, 250, 25}, {10, 9, 0}, {15, 99, 14}, {10, -95, -9}, {100, 2000000000, 2000000000}};
    for (const Case& c : cases) EXPECT_EQ(PetDragon::ShareOf(c.percent, c.strength), c.share) << c.percent << "% of " << c.strength;
}

TEST_F(PetDragonTest, HatchesFliesToTheHeroAndFollowsItsStrength) {
    BuildWithEgg(95, {{{EntityType::SWORD_1, 30}}});
    ASSERT_TRUE(Tap(MyFloor(1)));
    ASSERT_TRUE(engine::Engine::Get().RunUntil([this] { return egg->complete; }, 5.f)) << "Egg_Appear must complete";
    EXPECT_EQ(Hero()->GetPet(), egg);
    EXPECT_EQ(egg->strength, 9);
    EXPECT_TRUE(egg->GetNode()->IsChildOf(Hero()->petPosition.Get())) << "rides on the hero's anchor";
    EXPECT_NEAR(egg->Position().x, Hero()->petPosition.Get()->Position().x, 1e-3f);
    // 95 + 155 = 250, and the pet's tenth must follow from 9 to 25.
    Hero()->AddStrength(155);
    RunFor(1.f);
    EXPECT_EQ(Hero()->strength, 250);
    EXPECT_EQ(egg->strength, 25);
}

TEST_F(PetDragonTest, TheFlightTakesScaledTime) {
    BuildWithEgg(95, {{{EntityType::SWORD_1, 30}}});
    // Starts the hatching directly, without a turn, so the flight can be caught at its start.
    egg->ReceiveDamage(Hero(), nullptr);
    ASSERT_TRUE(engine::Engine::Get().RunUntil([this] { return egg->IsFlying(); }, 5.f));
    engine::Time::timeScale = 0.5f;
    // At half speed 0.3 s is 0.15 s of game time, short of the 0.2 s flight; the next 0.15 s
    // brings it to 0.225 s.
    RunFor(0.3f);
    EXPECT_FALSE(egg->complete) << "0.2 s of game time is 0.4 s of real time at half speed";
    RunFor(0.15f);
    EXPECT_TRUE(egg->complete);
    // The scale is static and outlives this test's objects, so it is put back.
    engine::Time::timeScale = 1.f;
}

TEST_F(PetDragonTest, TheProjectileStrikesBeforeTheHero) {
    BuildWithEgg(250, {{{EntityType::SWORD_1, 30}}, {{EntityType::SWORD_2, 20}}});
    ASSERT_TRUE(Tap(MyFloor(1)));
    ASSERT_TRUE(engine::Engine::Get().RunUntil([this] { return egg->complete; }, 5.f));
    ASSERT_EQ(egg->strength, 25);

    Entity* thirty = At(0);
    Floor* floor = EnemyFloor(0);
    floor->AddPlayer(Hero(), true);
    auto done = std::make_shared<int>(0);
    Exchange(floor, [done] { ++*done; });
    // Stops at the first change of strength, which isolates the projectile's blow: 30 - 25 = 5.
    ASSERT_TRUE(engine::Engine::Get().RunUntil([thirty] { return thirty->strength != 30; }, 5.f));
    EXPECT_EQ(thirty->strength, 5);
    EXPECT_TRUE(thirty->IsAlive) << "the hero strikes next";
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 5.f));
    EXPECT_FALSE(thirty->IsAlive);
    // The recorded worth is the 30 it began with, not the 5 the hero finished off.
    EXPECT_EQ(Hero()->LastDefeatedEnemyStrength(), 30);

    Entity* twenty = At(1);
    Floor* second = EnemyFloor(1);
    second->AddPlayer(Hero(), true);
    auto done2 = std::make_shared<int>(0);
    Exchange(second, [done2] { ++*done2; });
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done2] { return *done2 > 0; }, 5.f));
    EXPECT_FALSE(twenty->IsAlive) << "the projectile kills";
    EXPECT_EQ(Hero()->LastDefeatedEnemyStrength(), 20);
}

TEST_F(PetDragonTest, ABomberHitByThePetStillWoundsTheHero) {
    BuildWithEgg(1000, {{{EntityType::BOMBER_1, 300}}});
    ASSERT_TRUE(Tap(MyFloor(1)));
    ASSERT_TRUE(engine::Engine::Get().RunUntil([this] { return egg->complete; }, 5.f));
    Floor* floor = EnemyFloor(0);
    floor->AddPlayer(Hero(), true);
    auto done = std::make_shared<int>(0);
    Exchange(floor, [done] { ++*done; });
    ASSERT_TRUE(engine::Engine::Get().RunUntil([done] { return *done > 0; }, 5.f));
    // Gives the blast time to land whichever of it and the callback comes first: 1000 - 300 = 700.
    RunFor(0.5f);
    EXPECT_EQ(Hero()->strength, 700);
}

}  // namespace

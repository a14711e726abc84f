#include "world/Vampire.h"

#include "world/KindsFixture.h"

namespace {

class VampireTest : public KindsTest {};

TEST_F(VampireTest, BitesASecondAfterArrivingAndDoublesWithTheBlood) {
    Build(500, {{{EntityType::VAMPIRE_1, 120}}});
    auto* vampire = At<Vampire>(0);
    ASSERT_TRUE(vampire);
    engine::Vec3 home = vampire->Position();
    auto calls = StartReactions();
    RunFor(0.25f);
    EXPECT_NEAR(vampire->Position().x, Hero()->Position().x + 1.5f, 0.01f) << "arrived beside the hero in 0.2 s";
    RunFor(0.9f);  // 1.15 s: the bite is due at 1.2 s
    EXPECT_EQ(Hero()->strength, 500);
    RunFor(0.1f);
    EXPECT_EQ(Hero()->strength, 380) << "bitten for the strength it came with";
    RunFor(3.f);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(vampire->strength, 240);
    EXPECT_EQ(vampire->originStrength, 240);
    EXPECT_EQ(vampire->strengthFromBlood, 120);
    EXPECT_NEAR(vampire->Position().x, home.x, 0.01f) << "flew home";
    EXPECT_EQ(Hero()->strength, 380) << "one bite per turn";
}

// A rule of this game: the bite takes the strength the vampire had on arrival beside the hero.
// A priest's buff that lands while it hovers there does not sharpen the bite.
TEST_F(VampireTest, APriestsBuffDuringTheFlightDoesNotSharpenTheBite) {
    Build(1000, {{{EntityType::VAMPIRE_1, 120}, {EntityType::PRIEST_1, 50}}});
    auto* vampire = At<Vampire>(0);
    ASSERT_TRUE(vampire);
    StartReactions();
    RunFor(0.25f);
    ASSERT_EQ(vampire->strength, 120) << "arrived with 120";
    RunFor(0.85f);  // 1.1 s: buffed (170) and home with the blood (340); the bite is due at 1.2 s
    ASSERT_EQ(vampire->strength, 340) << "the priest's buff landed before the bite";
    EXPECT_EQ(Hero()->strength, 1000);
    RunFor(0.15f);
    EXPECT_EQ(Hero()->strength, 880) << "bitten for the 120 it arrived with, not 170";
}

TEST_F(VampireTest, TheBloodIsPaidToTheHeroThatKillsIt) {
    Build(1000, {{{EntityType::VAMPIRE_1, 120}}, {{EntityType::SWORD_1, 10}}}, {{{{EntityType::SWORD_1, 5}}}});
    // It drinks in its reaction to the hero's first turn (a whole turn: the rules see it too).
    ASSERT_TRUE(Tap(EnemyFloor(1)));
    RunFor(3.f);
    ASSERT_EQ(At<Vampire>(0)->strengthFromBlood, 120);
    ASSERT_EQ(Hero()->strength, 1010 - 120);
    ASSERT_TRUE(Tap(EnemyFloor(0)));
    EXPECT_EQ(Hero()->strength, 890 + 240 + 120) << "worth plus what it drank";
}

}  // namespace

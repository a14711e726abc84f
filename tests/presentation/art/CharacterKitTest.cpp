/*
 * Checks the characters and items that CharacterKit builds: that each kind carries the animations
 * and skins expected of it, that animation lengths stay within bounds, that kinds look different
 * and that data is shared. LookFor turns a kind and level into a look and Build turns a look into
 * skeleton data, while BuildFor goes straight from a kind to the data.
 */
#include "presentation/art/CharacterKit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "presentation/AnimationDefine.h"

namespace {

bool SamePalette(const Palette& a, const Palette& b) {
    return a.skin == b.skin && a.primary == b.primary && a.secondary == b.secondary && a.accent == b.accent;
}

// Counts the features in which two looks differ. The whole palette counts as one, however many
// colours change, and sizes count only when more than 0.03 apart, so a tiny change of scale does
// not pass as a new look.
int Differences(const CharacterLook& a, const CharacterLook& b) {
    return int(!SamePalette(a.palette, b.palette)) + int(a.headgear != b.headgear) + int(a.weapon != b.weapon) +
           int(a.shield != b.shield) + int(a.back != b.back) + int(a.tail != b.tail) + int(a.skull != b.skull) +
           int(std::fabs(a.size - b.size) > 0.03f) + int(a.headgearLevel != b.headgearLevel);
}

TEST(CharacterKitTest, EveryKindBuildsWithTheAnimationsItsRulesPlay) {
    const std::vector<std::string> shared = [] {
        std::vector<std::string> names;
        // Starts at 1, so the name at value 0 is not required of a character.
        for (int i = 1; i < AnimationDefine::kCount; ++i)
            names.push_back(AnimationDefine::GetAnimation(static_cast<AnimationDefine::ActionAnimation>(i)));
        names.push_back("ShootsWebs");
        return names;
    }();
    const char* itemAnimations[] = {"Idle", "Fly", "Explosion", "Appear", "Disappear", "LVL-up", "Broken", "Buff"};
    ASSERT_EQ(CharacterKit::KindNames().size(), 41u);
    for (std::string_view kind : CharacterKit::KindNames()) {
        for (int level = 0; level < 3; ++level) {
            const CharacterLook& look = CharacterKit::LookFor(kind, level);
            auto data = CharacterKit::Build(look);
            ASSERT_TRUE(data) << kind;
            // Items have their own set of animations and are not asked for weapons or skins.
            if (look.item == ItemKind::NONE) {
                for (const auto& a : shared) EXPECT_TRUE(data->FindAnimation(a)) << kind << " lacks " << a;
                EXPECT_TRUE(data->DefaultSkin()->Find(data->FindSlot("sword"), "Weapon_5")) << kind;
                EXPECT_TRUE(data->FindSkin("Skin_4")) << kind;
            } else {
                for (const char* a : itemAnimations) EXPECT_TRUE(data->FindAnimation(a)) << kind << " lacks " << a;
            }
        }
    }
}

TEST(CharacterKitTest, StrikesDeathsAndPowerUpKeepReadableLengths) {
    auto data = CharacterKit::BuildFor("SWORD_1");
    ASSERT_TRUE(data);
    for (const char* strike : {"Attack", "Attack_1", "Attack_2", "Attack_3", "Attack_LVL1", "Attack_LVL4", "Attack2"}) {
        float d = data->FindAnimation(strike)->duration;
        EXPECT_GE(d, 0.5f) << strike;
        EXPECT_LE(d, 0.8f) << strike;
    }
    EXPECT_NEAR(data->FindAnimation("Die")->duration, 1.f, 0.15f);
    EXPECT_NEAR(data->FindAnimation("PowerUp")->duration, 0.6f, 0.05f);
}

TEST(CharacterKitTest, KindsDifferInAtLeastTwoFeatures) {
    auto kinds = CharacterKit::KindNames();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const CharacterLook& a = CharacterKit::LookFor(kinds[i]);
        if (a.item != ItemKind::NONE) continue;
        for (size_t j = i + 1; j < kinds.size(); ++j) {
            const CharacterLook& b = CharacterKit::LookFor(kinds[j]);
            if (b.item != ItemKind::NONE) continue;
            EXPECT_GE(Differences(a, b), 2) << kinds[i] << " and " << kinds[j] << " look alike";
        }
    }
    // One difference is enough between neighbouring hero levels, and headgearLevel alone can
    // supply it.
    for (int level = 1; level < 4; ++level)
        EXPECT_GE(Differences(CharacterKit::LookFor("HERO_" + std::to_string(level - 1)),
                              CharacterKit::LookFor("HERO_" + std::to_string(level))),
                  1);
}

TEST(CharacterKitTest, DataIsSharedPerLookAndBossesGrowWithTheirLevel) {
    // Compares pointers: asking twice for one look must give the same object, so changing it would
    // change every character that uses it.
    EXPECT_EQ(CharacterKit::BuildFor("ARCHER").get(), CharacterKit::BuildFor("ARCHER").get());
    auto l0 = CharacterKit::BuildFor("LICH_KING", 0), l2 = CharacterKit::BuildFor("LICH_KING", 2);
    ASSERT_TRUE(l0 && l2);
    EXPECT_NE(l0.get(), l2.get());
    EXPECT_GT(l2->Scale(), l0->Scale());
    // Addresses are compared, so an unknown kind has to return the very look stored for NONE and
    // not an equal copy.
    EXPECT_EQ(&CharacterKit::LookFor("NOT_A_KIND"), &CharacterKit::LookFor("NONE"));
}

}  // namespace

/*
 * Builds each skin's registered hero template and checks that its four level skeletons are
 * separate children, play what the hero asks of them and draw different looks. The parameterised
 * fixture instantiates one template per test and keeps the MCSkin pointer, which the tests query
 * by level index 0 to 3. The suites after it need no node and compare the skeleton data,
 * attachments and portrait shapes that HeroLooks and HeroRig return. Skins come from
 * AllSkinTypes(), so one added there enters the parameterised tests and the portrait comparison
 * without an edit here.
 */
#include "meta/MCSkin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/render/DrawList.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDraw.h"
#include "meta/looks/HeroLooks.h"
#include "meta/looks/HeroRig.h"
#include "presentation/SkeletonAnimator.h"
#include "support/EngineFixture.h"

namespace {

using Anim = AnimationDefine::ActionAnimation;

// What the hero plays on a level's skeleton, besides its strike.
const Anim kHeroAnims[] = {Anim::Idle, Anim::Die, Anim::PowerUp, Anim::Jump_1, Anim::Jump_2, Anim::Jump_3};

// The strikes the hero may pick at a level (and the preview plays) for a skin.
std::vector<Anim> Strikes(SkinType type, int level) {
    if (type == SkinType::DEFAULT) {
        if (level == 0) return {Anim::Attack_1, Anim::Attack_2, Anim::Attack_3};
        return {Anim::Attack_1};
    }
    // The array is indexed without a range check, so level must be 0 to 3. Level 2, for example,
    // gives {Attack_LVL3, Attack_1}.
    const Anim byLevel[] = {Anim::Attack_LVL1, Anim::Attack_LVL2, Anim::Attack_LVL3, Anim::Attack_LVL4};
    return {byLevel[level], Anim::Attack_1};
}

class MCSkinTemplateTest : public EngineTest, public ::testing::WithParamInterface<SkinType> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Templates are looked up by name, so they have to be registered before Instantiate asks
        // for one.
        HeroLooks::RegisterTemplates();
        hero = engine::Node::Create("Hero");
        engine::Node* node = engine::Prefabs::Instantiate(HeroLooks::TemplateName(GetParam()), hero);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // skin without checking it again.
        ASSERT_NE(node, nullptr);
        skin = node->GetComponent<MCSkin>();
        ASSERT_NE(skin, nullptr);
    }
    engine::Node* hero = nullptr;
    MCSkin* skin = nullptr;
};

TEST_P(MCSkinTemplateTest, FourLevelsEachOnItsOwnChild) {
    ASSERT_EQ(skin->LevelCount(), 4);
    // The set drops duplicates, so a final size of 4 proves that no two levels share an animator.
    std::set<const SkeletonAnimator*> animators;
    for (int level = 0; level < 4; ++level) {
        SkeletonAnimator* animator = skin->GetSkeleton(level);
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->GetNode()->GetParent(), skin->GetNode());
        ASSERT_NE(animator->GetSkeletonAnimation(), nullptr);
        EXPECT_EQ(skin->GetAnimationData(level)->skeletonAnimator.Get(), animator);
        EXPECT_GT(skin->GetAnimationData(level)->speed, 0.f);
        EXPECT_GE(skin->GetAnimationData(level)->delayAfter, 0.f);
        animators.insert(animator);
    }
    EXPECT_EQ(animators.size(), 4u);
    // A level the template lacks is no crash, just nothing.
    EXPECT_EQ(skin->GetSkeleton(-1), nullptr);
    EXPECT_EQ(skin->GetSkeleton(4), nullptr);
    EXPECT_EQ(skin->GetAnimationData(4), nullptr);
}

TEST_P(MCSkinTemplateTest, EveryAnimationTheHeroPlaysExistsAtEveryLevel) {
    for (int level = 0; level < 4; ++level) {
        SkeletonAnimator* animator = skin->GetSkeleton(level);
        ASSERT_NE(animator, nullptr);
        std::vector<Anim> anims(std::begin(kHeroAnims), std::end(kHeroAnims));
        // The list depends on skin and level: DEFAULT plays 6 + 3 animations at level 0 and 6 + 1
        // above it, other skins 6 + 2 at each level.
        for (Anim a : Strikes(GetParam(), level)) anims.push_back(a);
        for (Anim a : anims) {
            SCOPED_TRACE("level " + std::to_string(level) + " " + AnimationDefine::GetAnimation(a));
            // A new capture for each animation ties any logged line to the animation named in the
            // trace.
            engine::Log::Capture log;
            bool done = false;
            // The callback holds a reference to done, which lives for one pass of the loop, so the
            // run below must carry the animation past its end.
            animator->SetAnimation(a, [&] { done = true; });
            EXPECT_EQ(animator->CurrentAnimation(), a);
            EXPECT_TRUE(log.Lines().empty());
            // A one-shot must have a length, or its completion would come at once.
            EXPECT_GT(animator->GetCurrentAnimationDuration(), 0.1f);
            // The extra 0.05 s puts the clock beyond the last frame: an animation of 0.8 s is run
            // for 0.85 s.
            RunFor(animator->GetCurrentAnimationDuration() + 0.05f);
            EXPECT_TRUE(done);
        }
    }
    // The level-up effect is played by name; a looping idle must keep playing.
    SkeletonAnimator* animator = skin->GetSkeleton(0);
    animator->SetAnimation(Anim::Idle, nullptr, true);
    RunFor(3.f);
    EXPECT_FALSE(animator->GetSkeletonAnimation()->GetState()->IsComplete());
}

TEST_P(MCSkinTemplateTest, HideAllDeactivatesEveryLevel) {
    skin->HideAll();
    for (int level = 0; level < 4; ++level) EXPECT_FALSE(skin->GetSkeleton(level)->GetNode()->ActiveSelf());
    // The hero then shows one level; the others stay hidden.
    skin->GetSkeleton(2)->GetNode()->SetActive(true);
    // ActiveInHierarchy also needs active parents, so this fails if HideAll switches off the skin
    // node itself instead of its level children.
    EXPECT_TRUE(skin->GetSkeleton(2)->GetNode()->ActiveInHierarchy());
    EXPECT_FALSE(skin->GetSkeleton(1)->GetNode()->ActiveInHierarchy());
}

TEST_P(MCSkinTemplateTest, EachLevelDrawsALookOfItsOwn) {
    std::vector<size_t> vertexCounts;
    std::set<std::vector<const engine::Attachment*>> looks;
    for (int level = 0; level < 4; ++level) {
        engine::SkeletonAnimation* sa = skin->GetSkeleton(level)->GetSkeletonAnimation();
        engine::Skeleton* skeleton = sa->GetSkeleton();
        ASSERT_NE(skeleton, nullptr);
        if (GetParam() != SkinType::DEFAULT) {
            // Skin names count from 1 while levels count from 0, so level 0 wears "Skin_1".
            // DEFAULT is left out because it has separate skeleton data for each level.
            EXPECT_EQ(skeleton->SkinName(), "Skin_" + std::to_string(level + 1));
        }
        std::vector<const engine::Attachment*> shown;
        // Attachments are compared by address and in slot order, so one differing slot is enough
        // to make two looks distinct.
        for (const auto& slot : skeleton->Slots()) shown.push_back(slot.attachment);
        looks.insert(shown);

        engine::DrawList list;
        engine::RenderContext ctx{list, nullptr, engine::Affine2::TRS({270, 480}, 0, {100, 100})};
        // The test runs no frame of its own before drawing, so the world transform is brought up
        // to date by hand.
        skeleton->UpdateWorldTransform();
        engine::DrawSkeleton(ctx, *skeleton, skin->GetSkeleton(level)->GetNode()->LocalToWorld());
        vertexCounts.push_back(list.Vertices().size());
        EXPECT_FALSE(list.Empty());
    }
    EXPECT_EQ(looks.size(), 4u);
    // The top level wears more gear than the first.
    EXPECT_GT(vertexCounts.back(), vertexCounts.front());
}

// The generated name becomes part of the test name, so ToString must give a unique, non-empty
// identifier for each skin.
INSTANTIATE_TEST_SUITE_P(EverySkin, MCSkinTemplateTest, ::testing::ValuesIn(AllSkinTypes()),
                         [](const ::testing::TestParamInfo<SkinType>& info) { return std::string(ToString(info.param)); });

TEST(DefaultHeroLooksTest, SwordSlotCarriesFourDifferentBlades) {
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        auto data = HeroLooks::LevelSkeleton(SkinType::DEFAULT, level);
        ASSERT_NE(data, nullptr);
        engine::Skeleton skeleton(data);
        int slot = data->FindSlot(HeroRig::kSwordSlot);
        // The index is checked while still signed; a negative one cast to size_t below would
        // become a huge index.
        ASSERT_GE(slot, 0);
        std::set<const engine::Attachment*> blades;
        for (const char* weapon : {"Weapon_2", "Weapon_3", "Weapon_4", "Weapon_5"}) {
            ASSERT_TRUE(skeleton.SetAttachment(HeroRig::kSwordSlot, weapon)) << weapon;
            const engine::Attachment* a = skeleton.Slots()[size_t(slot)].attachment;
            ASSERT_NE(a, nullptr);
            blades.insert(a);
        }
        EXPECT_EQ(blades.size(), 4u);
        // A name the slot does not carry has to be refused with false, which shows that the true
        // results above mean a real match.
        EXPECT_FALSE(skeleton.SetAttachment(HeroRig::kSwordSlot, "Weapon_1"));
    }
}

TEST(DefaultHeroLooksTest, PreviewAssetsAreTheLevelSkeletons) {
    auto previews = HeroLooks::PreviewSkeletons(SkinType::DEFAULT);
    ASSERT_EQ(previews.size(), 4u);
    // Equality means the same object here, not equal contents, so repeated requests for a level
    // must hand out one shared skeleton.
    for (int level = 0; level < 4; ++level) EXPECT_EQ(previews[size_t(level)], HeroLooks::LevelSkeleton(SkinType::DEFAULT, level));
    // Other skins share one asset over all levels.
    auto zoro = HeroLooks::PreviewSkeletons(SkinType::ZORO);
    ASSERT_EQ(zoro.size(), 1u);
    for (int level = 0; level < 4; ++level) EXPECT_EQ(HeroLooks::LevelSkeleton(SkinType::ZORO, level), zoro[0]);
}

TEST(HeroLooksTest, SkinsDifferFromEachOther) {
    // Portraits are built from palette, hair and headgear; no two skins may look the same.
    std::set<std::vector<std::tuple<float, float, float, float>>> portraits;
    for (SkinType type : AllSkinTypes()) {
        // Only the fill colours, in shape order, are compared. A new skin therefore needs a
        // different sequence of fills; a different outline alone would not count.
        std::vector<std::tuple<float, float, float, float>> fills;
        for (const engine::Shape& s : HeroRig::Portrait(HeroLooks::Look(type, 0)))
            fills.push_back({s.fill.r, s.fill.g, s.fill.b, s.fill.a});
        portraits.insert(fills);
    }
    EXPECT_EQ(portraits.size(), kSkinTypeCount);
}

}  // namespace

/*
 * Checks how two skeleton animators start animations and when they run completion callbacks:
 * SkeletonAnimator for world objects and SkeletonAnimatorUI for interface graphics. A fixture puts
 * a skeleton built by TimingRig on a node with an animator; the tests then step frames and compare
 * the moment a callback ran with length divided by speed plus delay. The world variant counts in
 * scaled time and warns about a missing animation, while the interface variant counts in real time
 * and logs an error. A pending completion is cancelled by a later one-shot that has its own
 * callback.
 */
#include "presentation/SkeletonAnimator.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "presentation/SkeletonAnimatorUI.h"
#include "support/EngineFixture.h"

using namespace engine;
using Anim = AnimationDefine::ActionAnimation;

namespace {

// Animations with plain lengths; no Die_LVL2 so the missing path can be tested.
SkeletonDataPtr TimingRig(float attackSeconds = 1.f) {
    auto d = std::make_shared<SkeletonData>();
    d->AddBone("root", "", 0, 0);
    d->AddSlot("body", "root", "body");
    // The body has radius 1 in the default skin and radius 2 in red, so a test can tell the active
    // skin from the attachment's size alone.
    d->SetAttachment("default", 0, "body", Attachment{{Shape::Circle({0, 0}, 1.f, Color())}});
    d->SetAttachment("red", 0, "body", Attachment{{Shape::Circle({0, 0}, 2.f, Color(1, 0, 0))}});
    auto add = [&](const char* name, float seconds) {
        Animation a;
        a.name = name;
        a.duration = seconds;
        a.bones.push_back({0, BoneTimeline::Type::Rotate, {{0.f, 0.f, {}}, {seconds, 30.f, {}}}, {}});
        d->AddAnimation(std::move(a));
    };
    add("Attack", attackSeconds);
    add("Attack_1", 0.6f);
    add("Die", 1.f);
    add("Idle", 1.2f);
    add("ShootsWebs", 0.8f);
    return d;
}

class SkeletonAnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::Create("Swordsman");
        node->AddComponent<SkeletonAnimation>(TimingRig());
        animator = node->AddComponent<SkeletonAnimator>();
    }
    Node* node = nullptr;
    SkeletonAnimator* animator = nullptr;
};

struct CompletionCase {
    const char* name;
    Anim animation;
    float speed;
    // Seconds added after the animation's own length; speed does not shorten them, as the Attack_1
    // case shows: 0.6 / 3 + 0.2 = 0.4.
    float delayCallback;
    // Stretches the whole wait: Attack at speed 2 takes 0.5 scaled seconds, which at 0.05 are 10
    // real seconds.
    float timeScale;
    float expectedSeconds;  // real seconds from the call to the callback
};

class SkeletonAnimatorTimingTest : public SkeletonAnimatorTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(SkeletonAnimatorTimingTest, CallbackAfterLengthOverSpeedPlusDelayInScaledTime) {
    const auto& c = GetParam();
    Time::timeScale = c.timeScale;
    double firedAt = -1;
    double start = Now();
    animator->SetAnimation(c.animation, [&] { firedAt = Now() - start; }, false, c.speed, c.delayCallback);
    // Stops two frames short of the expected moment, then runs four frames to pass it by two,
    // which catches a callback that is early as well as one that is late or missing.
    RunFor(c.expectedSeconds - 2.f / 60.f);
    EXPECT_LT(firedAt, 0) << "fired too early";
    RunFor(4.f / 60.f);
    EXPECT_NEAR(firedAt, c.expectedSeconds, 1.5 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(
    Completions, SkeletonAnimatorTimingTest,
    ::testing::Values(CompletionCase{"attack_speed2", Anim::Attack, 2.f, 0.f, 1.f, 0.5f},
                      CompletionCase{"attack_speed2_slow_motion", Anim::Attack, 2.f, 0.f, 0.05f, 10.f},
                      CompletionCase{"short_speed3_with_delay", Anim::Attack_1, 3.f, 0.2f, 1.f, 0.4f},
                      CompletionCase{"die_speed1", Anim::Die, 1.f, 0.f, 1.f, 1.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkeletonAnimatorTest, PlaysOnTrackZeroAtTheGivenSpeed) {
    animator->SetAnimation(Anim::Attack, nullptr, false, 2.f);
    SkeletonAnimation* s = animator->GetSkeletonAnimation();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(animator->CurrentAnimation(), Anim::Attack);
    EXPECT_EQ(s->GetState()->Current()->name, "Attack");
    EXPECT_FLOAT_EQ(s->GetState()->timeScale, 2.f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimationDuration(), 1.f) << "stored length, speed not applied";
    // A quarter of a second at speed 2 moves the track by 0.5 s. The tolerance is one frame,
    // doubled by the same speed.
    RunFor(0.25f);
    EXPECT_NEAR(s->GetState()->AnimationTime(), 0.5f, 2.f / 60.f);
    animator->SetAnimation(Anim::Idle, nullptr, true);
    EXPECT_EQ(s->GetState()->Current()->name, "Idle") << "the new animation replaces the old";
    EXPECT_TRUE(s->GetState()->Loop());
}

TEST_F(SkeletonAnimatorTest, LoopLeavesPendingCompletionButOneShotWithCallbackCancelsIt) {
    int dieCalls = 0, attackCalls = 0;
    animator->SetAnimation(Anim::Die, [&] { ++dieCalls; });
    RunFor(0.3f);
    animator->SetAnimation(Anim::Idle, [&] { ADD_FAILURE() << "a loop never calls back"; }, true);
    animator->SetAnimation(Anim::Attack, nullptr);  // one-shot without callback: leaves it too
    // 0.3 + 0.8 = 1.1 s is past Die's 1 s, so its callback must have run although Attack has taken
    // over the track.
    RunFor(0.8f);
    EXPECT_EQ(dieCalls, 1) << "the die completion survives a loop and a callback-less one-shot";

    animator->SetAnimation(Anim::Die, [&] { ++dieCalls; });
    RunFor(0.3f);
    animator->SetAnimation(Anim::Attack, [&] { ++attackCalls; });
    // Die would have completed 0.7 s into this stretch, so a count still at 1 means that its
    // callback was dropped, not merely late.
    RunFor(2.f);
    EXPECT_EQ(dieCalls, 1) << "the cancelled die callback never runs";
    EXPECT_EQ(attackCalls, 1);
}

TEST_F(SkeletonAnimatorTest, MissingAnimationWarnsAndNeverCallsBack) {
    animator->SetAnimation(Anim::Idle, nullptr, true);
    bool called = false;
    Log::Capture log;
    animator->SetAnimation(Anim::Die_LVL2, [&] { called = true; });
    RunFor(3.f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Object Swordsman don't has animation name: Die_LVL2");
    EXPECT_EQ(log.Lines()[0].level, spdlog::level::warn);
    EXPECT_FALSE(called);
    EXPECT_EQ(animator->CurrentAnimation(), Anim::Idle);
    EXPECT_EQ(animator->GetSkeletonAnimation()->GetState()->Current()->name, "Idle");
}

// The string overload takes the callback's wait from the named animation: 0.8 s at speed 2 gives
// 0.4 s. A name that the skeleton lacks logs nothing and counts as having no length, so its
// callback comes within the next frames.
TEST_F(SkeletonAnimatorTest, ByNameSkipsTheCheckAndCallsBackFromTheNamedLength) {
    animator->SetAnimation(Anim::Idle, nullptr, true);
    double webs = -1, missing = -1;
    Log::Capture log;
    animator->SetAnimation("ShootsWebs", [&] { webs = Now(); }, false, 2.f);
    EXPECT_EQ(animator->CurrentAnimation(), Anim::Idle) << "by-name calls leave CurrentAnimation";
    EXPECT_EQ(animator->GetSkeletonAnimation()->GetState()->Current()->name, "ShootsWebs");
    RunFor(0.5f);
    EXPECT_NEAR(webs, 0.4, 1.5 / 60.0);

    animator->SetAnimation("LVL-up", [&] { missing = Now(); });
    EXPECT_LT(missing, 0) << "never synchronous";
    RunFrames(2);
    EXPECT_GT(missing, 0) << "a missing name calls back on the next frame";
    EXPECT_TRUE(log.Lines().empty());
}

// Completion is not tied to the node's life: the node goes at 0.2 s and the callback still comes
// at about 1 s. Callers must therefore not capture anything that dies with the object.
TEST_F(SkeletonAnimatorTest, CompletionFiresAfterTheObjectIsDestroyed) {
    bool called = false;
    animator->SetAnimation(Anim::Die, [&] { called = true; });
    RunFor(0.2f);
    Node::Destroy(node);
    RunFor(1.f);
    EXPECT_TRUE(called);
}

struct FlipCase {
    const char* name;
    float selfX;
    float targetX;
    float expected;
};

class SkeletonAnimatorFlipTest : public SkeletonAnimatorTest, public ::testing::WithParamInterface<FlipCase> {};

// FlipTo has to compare world positions. The node sits under a parent so that its local x is 1 in
// each case while its world x is selfX; code that read the local x would fail right_of_target,
// where 1 lies left of 2 but 5 lies right of it.
TEST_P(SkeletonAnimatorFlipTest, FacesTheTarget) {
    const auto& c = GetParam();
    Node* parent = Node::Create("tower");
    parent->SetLocalPosition({c.selfX - 1.f, 0, 0});
    node->SetParent(parent, false);
    node->SetLocalPosition({1.f, 0, 0});  // world x = selfX
    Node* target = Node::Create("hero");
    target->SetPosition({c.targetX, 3, 0});
    // Sets a known facing first, with FlipForward coming last when -1 is expected, so the result
    // has to come from FlipTo and not from the facing the skeleton started with.
    animator->FlipBackward();
    if (c.expected < 0) animator->FlipForward();
    animator->FlipTo(target);
    EXPECT_EQ(animator->GetSkeletonAnimation()->GetSkeleton()->scaleX, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sides, SkeletonAnimatorFlipTest,
                         ::testing::Values(FlipCase{"right_of_target", 5.f, 2.f, -1.f},
                                           FlipCase{"left_of_target", -1.f, 2.f, 1.f},
                                           FlipCase{"same_x", 2.f, 2.f, 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkeletonAnimatorTest, FadeTakesAlphaToZeroOverTheDuration) {
    Skeleton* s = animator->GetSkeletonAnimation()->GetSkeleton();
    s->color.a = 0.8f;
    animator->DoFade(1.f);
    RunFor(0.5f);
    EXPECT_GT(s->color.a, 0.05f);
    EXPECT_LT(s->color.a, 0.8f);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(s->color.a, 0.f);
}

TEST_F(SkeletonAnimatorTest, SkinByAssetReplacesDataAndByNameSelectsASkin) {
    SkeletonAnimation* s = animator->GetSkeletonAnimation();
    animator->SetSkin(std::string("red"));
    // A circle's size is its diameter: radius 2 in red gives 4, and radius 1 in the default skin
    // gives 2 further down.
    EXPECT_EQ(s->GetSkeleton()->Slots()[0].attachment->parts[0].size.x, 4.f);
    animator->SetAnimation(Anim::Attack, nullptr);

    // Passing skeleton data in place of a name rebuilds the skeleton and its state. The animator
    // still remembers Attack, so the duration below is looked up afresh and gives the new 2.5 s
    // even with an empty track.
    animator->SetSkin(TimingRig(2.5f));
    EXPECT_EQ(s->GetState()->Current(), nullptr) << "re-initialised: nothing plays";
    EXPECT_EQ(s->GetSkeleton()->Slots()[0].attachment->parts[0].size.x, 2.f) << "default skin again";
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimationDuration(), 2.5f) << "lengths come from the new data";
    RunFrames(3);  // the old state is gone; updating must not touch freed data
}

TEST_F(SkeletonAnimatorTest, WorldSkeletonFollowsTimeScale) {
    animator->SetAnimation(Anim::Idle, nullptr, true);
    Time::timeScale = 0.f;
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(animator->GetSkeletonAnimation()->GetState()->TrackTime(), 0.f) << "paused";
}

// --- interface ------------------------------------------------------------------------------

class SkeletonAnimatorUITest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::Create("CodexPreview");
        graphic = node->AddComponent<SkeletonGraphic>(TimingRig());
        animator = node->AddComponent<SkeletonAnimatorUI>();
    }
    Node* node = nullptr;
    SkeletonGraphic* graphic = nullptr;
    SkeletonAnimatorUI* animator = nullptr;
};

TEST_F(SkeletonAnimatorUITest, CompletionAndAnimationIgnoreSlowMotion) {
    Time::timeScale = 0.05f;
    double firedAt = -1;
    animator->SetAnimation(Anim::Attack, [&] { firedAt = Now(); }, false, 2.f);
    RunFor(0.6f);
    EXPECT_NEAR(firedAt, 0.5, 1.5 / 60.0);
    // 0.6 real seconds at speed 2 give 1.2, beyond Attack's 1 s: track time is not clamped to the
    // length. In scaled time it would be just 0.06.
    EXPECT_NEAR(graphic->GetState()->TrackTime(), 1.2f, 2.f / 60.f) << "the graphic advances with real time";
}

TEST_F(SkeletonAnimatorUITest, MissingAnimationIsAnError) {
    bool called = false;
    Log::Capture log;
    animator->SetAnimation(Anim::Shield_Pawn_Idle, [&] { called = true; });
    RunFor(1.f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Object CodexPreview don't has animation name: Shield_Pawn_Idle");
    EXPECT_EQ(log.Lines()[0].level, spdlog::level::err);
    EXPECT_FALSE(called);
    EXPECT_EQ(animator->CurrentAnimation(), Anim::None);
}

TEST_F(SkeletonAnimatorUITest, OneShotCancelsPendingLoopDoesNot) {
    int first = 0, second = 0;
    animator->SetAnimation(Anim::Die, [&] { ++first; });
    animator->SetAnimation(Anim::Idle, nullptr, true);
    RunFor(1.1f);
    EXPECT_EQ(first, 1);
    animator->SetAnimation(Anim::Die, [&] { ++first; });
    animator->SetAnimation(Anim::Attack_1, [&] { ++second; });
    // Long enough for both Attack_1 at 0.6 s and the replaced Die at 1 s, so first staying at 1
    // proves the cancellation.
    RunFor(1.5f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(AnimationDefineTest, NamesAreTheIdentifiers) {
    struct Case {
        Anim value;
        const char* name;
    };
    const Case cases[] = {{Anim::None, "None"},
                          {Anim::Shield_Pawn_Idle, "Shield_Pawn_Idle"},
                          {Anim::Egg_Appear, "Egg_Appear"},
                          {Anim::Attack2, "Attack2"},
                          {Anim::Attack_LVL4, "Attack_LVL4"}};
    for (const auto& c : cases) EXPECT_EQ(AnimationDefine::GetAnimation(c.value), c.name);
    // The numeric values are pinned as well, so inserting a name in the middle of the enumeration
    // fails here.
    EXPECT_EQ(static_cast<int>(Anim::Attack_LVL4), 26);
    EXPECT_EQ(static_cast<int>(Anim::Shield_Pawn_Idle), 12);
    // 27 is one past Attack_LVL4; the lookup must answer with an empty string, not read outside
    // its names.
    EXPECT_EQ(AnimationDefine::GetAnimation(static_cast<Anim>(27)), "") << "out of range names nothing";
}

}  // namespace

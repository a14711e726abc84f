/*
 * Checks an arrow's heading, its flight time and its single report on impact. Each flight test
 * places an arrow and a disabled target, calls FlyTo with a counting callback, then advances the
 * engine loop to just before and just after the expected arrival. The aim point lies 0.4 above the
 * target, so targets sit 0.4 lower than the height the arrow should reach.
 */
#include "world/Arrow.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "support/EngineFixture.h"
#include "world/Entity.h"

namespace {

class ArrowTest : public EngineTest {
protected:
    Arrow* MakeArrow(engine::Vec3 at, float velocity) {
        engine::Node* n = engine::Node::Create("Arrow");
        n->SetPosition(at);
        auto* arrow = n->AddComponent<Arrow>();
        arrow->velocity = velocity;
        return arrow;
    }
    Entity* MakeTarget(engine::Vec3 at) {
        engine::Node* n = engine::Node::Create("Target");
        n->SetPosition(at);
        auto* e = n->AddComponent<Entity>();
        e->SetEnabled(false);  // a bare mark to aim at: no start hook, no body
        return e;
    }
};

TEST_F(ArrowTest, PointsWhereItFlies) {
    struct Case {
        engine::Vec3 step;
        float degrees;
    };
    const Case cases[] = {{{1, 0, 0}, 0.f}, {{0, 1, 0}, 90.f}, {{-1, 0, 0}, 180.f}, {{1, 1, 0}, 45.f}, {{0, -2, 0}, -90.f}};
    for (const Case& c : cases) EXPECT_NEAR(Arrow::LookAt2D(c.step), c.degrees, 1e-4f) << c.step.x << "," << c.step.y;
}

TEST_F(ArrowTest, FliesToTheTargetRaisedAndReportsOnceOnImpact) {
    Arrow* arrow = MakeArrow({0, 0, 0}, 2.f);
    Entity* target = MakeTarget({2.f, -0.4f, 0.f});
    // The callback shares ownership of the counter, so the counter stays valid for as long as the
    // arrow holds the callback.
    auto hits = std::make_shared<int>(0);
    arrow->FlyTo(target, [hits] { ++*hits; });
    EXPECT_NEAR(arrow->targetPos.y, 0.f, 1e-5f) << "aimed 0.4 above the target";
    // The arrow is destroyed on impact, so later checks go through this reference, which then
    // reads as empty, and not through the raw pointer.
    engine::Ref<Arrow> ref(arrow);
    // The path is 2 units at speed 2, so impact is due at 1 s; after 0.9 s the arrow has covered
    // 1.8.
    RunFor(0.9f);
    ASSERT_TRUE(ref.Get());
    EXPECT_NEAR(arrow->GetNode()->Position().x, 1.8f, 0.05f);
    EXPECT_NEAR(arrow->GetNode()->Rotation(), 0.f, 1e-3f);
    EXPECT_EQ(*hits, 0);
    RunFor(0.2f);
    EXPECT_EQ(*hits, 1);
    EXPECT_FALSE(ref.Get()) << "destroyed at impact";
}

TEST_F(ArrowTest, SlowMotionSlowsTheFlight) {
    Arrow* arrow = MakeArrow({0, 0, 0}, 2.f);
    Entity* target = MakeTarget({2.f, -0.4f, 0.f});
    auto hits = std::make_shared<int>(0);
    arrow->FlyTo(target, [hits] { ++*hits; });
    engine::Time::timeScale = 0.5f;
    // 1.5 s at half speed is 0.75 s of flight, or 1.5 of the 2 units; the next 0.6 s brings it to
    // 1.05 s, past impact.
    RunFor(1.5f);
    EXPECT_EQ(*hits, 0) << "1 s of flight is 2 s of real time at half speed";
    RunFor(0.6f);
    EXPECT_EQ(*hits, 1);
    // The scale is static and outlives the arrow, so it is put back to normal speed for code that
    // runs later.
    engine::Time::timeScale = 1.f;
}

TEST_F(ArrowTest, ATargetAlreadyReachedCompletesInTheFirstFrame) {
    // Starting at height 0.4 over a target at 0 puts the arrow exactly on its aim point, so the
    // distance to fly is zero.
    Arrow* arrow = MakeArrow({1.f, 0.4f, 0.f}, 1.f);
    Entity* target = MakeTarget({1.f, 0.f, 0.f});
    auto hits = std::make_shared<int>(0);
    arrow->FlyTo(target, [hits] { ++*hits; });
    RunFrames(1);
    EXPECT_EQ(*hits, 1);
}

}  // namespace

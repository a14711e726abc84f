/*
 * Checks that TimeController's slow motion drops the time scale to 0.05, lets it climb back to 1
 * in real time and leaves the physics step small until Reset.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Time.h"
#include "presentation/TimeController.h"
#include "support/EngineFixture.h"

using engine::Time;

namespace {

class TimeControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controller = engine::Node::Create("Time")->AddComponent<TimeController>();
        RunFrames(1);
    }
    void TearDown() override {
        // fixedDeltaTime is static, so a test that stops early would pass its small step on to
        // later tests.
        Time::fixedDeltaTime = TimeController::kFixedStep;
        EngineTest::TearDown();
    }
    TimeController* controller = nullptr;
};

TEST_F(TimeControllerTest, SlowMotionRecoversToNormalSpeedAfterOnePointNineSeconds) {
    controller->DoSlowMotion();
    EXPECT_FLOAT_EQ(Time::timeScale, 0.05f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.001f);
    RunFor(1.f);
    // The scale gains 0.5 per real second: 0.05 + 0.5 = 0.55 here, 0.975 at 1.85 s and 1 at 1.9 s.
    EXPECT_NEAR(Time::timeScale, 0.55f, 0.01f);
    RunFor(0.85f);
    EXPECT_LT(Time::timeScale, 1.f);
    RunFor(0.05f);
    EXPECT_NEAR(Time::timeScale, 1.f, 1e-4f);
    RunFor(1.f);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.f) << "clamped";
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.001f) << "the physics step keeps its slow value until Reset";
    EXPECT_TRUE(controller->slowing);

    controller->Reset();
    EXPECT_FLOAT_EQ(Time::timeScale, 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
    EXPECT_FALSE(controller->slowing);
}

}  // namespace

/*
 * Drives the two motions of one component on a two-node rig: Move shifts the parent node, Shake
 * jolts the child. The component disables itself when idle and enables itself for a motion, so
 * each test also checks that switch.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "presentation/CameraShake.h"
#include "support/EngineFixture.h"

using engine::Node;
using engine::Vec3;

namespace {

class CameraShakeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rig = Node::Create("Rig");
        axis = Node::Create("ShakeAxis", rig);
        // A rest offset other than zero shows that a shake returns to where the node was, not to
        // the local origin.
        axis->SetLocalPosition({0.1f, -0.2f, 0.f});
        shake = rig->AddComponent<CameraShake>();
        shake->MainAxis = rig;
        shake->ShakeAxis = axis;
        RunFrames(1);
    }
    Node* rig = nullptr;
    Node* axis = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(CameraShakeTest, IdleRigIsDisabledAndAMoveLandsExactlyOnItsTarget) {
    EXPECT_FALSE(shake->IsEnabled());
    shake->Move(3.f, 1.f, 4.f);
    EXPECT_TRUE(shake->IsEnabled());
    // The way is sqrt(3 * 3 + 1 * 1) = 3.16 long; at 4 units per second it takes about 0.79 s, so
    // the move is still running at 0.5 s and over by 1.5 s.
    RunFor(0.5f);
    EXPECT_TRUE(shake->IsMoving());
    RunFor(1.f);
    EXPECT_FALSE(shake->IsMoving());
    EXPECT_EQ(rig->Position(), Vec3(3.f, 1.f, 0.f));
    EXPECT_FALSE(shake->IsEnabled());
}

TEST_F(CameraShakeTest, AShakeEndsBackAtTheRestPosition) {
    struct Case {
        float intensity;
        int shakes;
    } cases[] = {{0.3f, 4}, {0.5f, 1}, {0.f, 3}};
    // The cases run on the same component, so drift left by one shake would show in the next.
    // Intensity 0 still counts as shaking until its time is up.
    for (const Case& c : cases) {
        shake->Shake(c.intensity, c.shakes, 10.f);
        EXPECT_TRUE(shake->IsShaking());
        RunFor(3.f);
        EXPECT_FALSE(shake->IsShaking()) << c.intensity << " x" << c.shakes;
        EXPECT_EQ(axis->LocalPosition(), Vec3(0.1f, -0.2f, 0.f));
        EXPECT_FALSE(shake->IsEnabled());
    }
}

}  // namespace

/*
 * Checks the camera's conversion between world units and pixels, and the choice of the main
 * camera, using real nodes in the test engine.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

class CameraTest : public EngineTest {};

TEST_F(CameraTest, WorldAndScreenConvertBothWays) {
    // At size 5, 960 pixels cover 10 units, so a unit is 96 pixels. At size 8 it is 60: with the
    // camera at (10, 2), the point (12, 10) is 2 units right and 8 up, giving 270 + 120 and 480 -
    // 480.
    struct Case {
        Vec2 cameraAt;
        float size;
        Vec2 world;
        Vec2 screen;
    };
    // 960 px span 2 × size units; x and y share the scale; y grows upwards in the world.
    const Case cases[] = {
        {{0, 0}, 5.45f, {0, 0}, {270, 480}},
        {{0, 0}, 5.f, {1, 1}, {270 + 96, 480 - 96}},
        {{0, 0}, 5.f, {-2.8125f, -5}, {0, 960}},  // bottom-left corner of the 9:16 view
        {{10, 2}, 8.f, {10, 2}, {270, 480}},
        {{10, 2}, 8.f, {12, 10}, {270 + 120, 0}},
    };
    for (const Case& c : cases) {
        Node* n = Node::Create("Camera");
        n->SetPosition({c.cameraAt, -10});
        auto* cam = n->AddComponent<Camera>();
        cam->orthographicSize = c.size;
        Vec2 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        Vec2 w = cam->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f);
        EXPECT_NEAR(w.y, c.world.y, 1e-4f);
        // Removed at once, so no camera from this row is left for the next.
        Node::DestroyImmediate(n);
    }
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Node* a = Node::Create("A");
    auto* first = a->AddComponent<Camera>();
    Node* b = Node::Create("B");
    auto* second = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    EXPECT_FLOAT_EQ(first->orthographicSize, 5.45f);
    // A camera drops out either through its inactive node, as here, or through its own disabled
    // state, as below.
    a->SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

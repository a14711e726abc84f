/*
 * Checks where the level camera stands, how far it is zoomed and which pan buttons show after each
 * command. The fixture gives the controller a tower count through a lambda that reads `towers`, so
 * a test changes the level by changing that field. Reset starts a timed overview, RunFor lets it
 * play out, and ExpectAt then compares the camera with the expected place. Pans are tried only
 * once the overview has had time to finish.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "presentation/CameraController.h"
#include "support/EngineFixture.h"

using engine::Node;
using engine::Vec3;

namespace {

class CameraControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* camNode = Node::Create("Main Camera");
        camNode->SetPosition(origin);
        camera = camNode->AddComponent<engine::Camera>();
        left = Node::Create("Left");
        right = Node::Create("Right");
        controller = Node::Create("Controllers")->AddComponent<CameraController>();
        controller->camera = camera;
        controller->moveLeftButton = left;
        controller->moveRightButton = right;
        controller->enemyTowerCount = [this] { return towers; };
        RunFrames(1);  // Start takes the origin
    }
    // Takes x and zoom as arguments but holds y to the origin's 1.6, since no command here may
    // move the camera vertically.
    void ExpectAt(float x, float size, const char* when) {
        EXPECT_NEAR(camera->GetNode()->Position().x, x, 1e-3f) << when;
        EXPECT_NEAR(camera->GetNode()->Position().y, origin.y, 1e-3f) << when;
        EXPECT_NEAR(camera->orthographicSize, size, 1e-3f) << when;
    }
    const Vec3 origin{0.f, 1.6f, 0.f};
    int towers = 3;
    engine::Camera* camera = nullptr;
    Node* left = nullptr;
    Node* right = nullptr;
    CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, OverviewStartsOverTheFarthestTowerAndGlidesBackBeforeShowingButtons) {
    controller->Reset();
    // The views lie 2.5 apart, so the last of three towers is at 0 + 2 * 2.5 = 5. Size 9 is the
    // wide overview and 5.45 the zoom it settles on.
    ExpectAt(5.f, 9.f, "at the start");
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_FALSE(right->ActiveSelf());
    RunFor(0.95f);
    ExpectAt(5.f, 9.f, "during the first second");
    RunFor(2.2f - 0.95f);
    EXPECT_FALSE(right->ActiveSelf()) << "no buttons before the glide ends";
    RunFor(0.1f);
    ExpectAt(0.f, 5.45f, "2.25 s later");
    // The overview ends on index 0, so there is nothing to the left and two towers to the right.
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_TRUE(right->ActiveSelf());
}

TEST_F(CameraControllerTest, OneTowerShowsNoButtons) {
    towers = 1;
    controller->Reset();
    // With one tower the farthest is also the first, (1 - 1) * 2.5 = 0, so only the zoom has to
    // change.
    ExpectAt(0.f, 9.f, "one tower opens at the start");
    RunFor(2.4f);
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_FALSE(right->ActiveSelf());
}

TEST_F(CameraControllerTest, APanDuringAPanIsIgnored) {
    controller->Reset();
    RunFor(2.4f);
    controller->MoveRight();
    // This call comes while the first pan is running and is dropped, not queued: the index stops
    // at 1 and x at 2.5 instead of 5.
    controller->MoveRight();
    EXPECT_EQ(controller->currentCamIndexPosition, 1);
    EXPECT_TRUE(left->ActiveSelf()) << "buttons follow the new index at once";
    EXPECT_TRUE(right->ActiveSelf());
    RunFor(0.35f);
    ExpectAt(2.5f, 5.45f, "after one pan");
    EXPECT_FALSE(controller->isMoving);
    controller->MoveRight();
    RunFor(0.35f);
    ExpectAt(5.f, 5.45f, "at the last tower");
    EXPECT_FALSE(right->ActiveSelf());
    controller->MoveLeft();
    RunFor(0.35f);
    ExpectAt(2.5f, 5.45f, "back one");
    EXPECT_EQ(controller->currentCamIndexPosition, 1);
}

TEST_F(CameraControllerTest, ClearingTheFirstOfThreeTowersFollowsTheHero) {
    controller->Reset();
    RunFor(2.4f);
    towers = 2;  // the cleared tower left the enemy list
    controller->OnCompleteATower();
    controller->MoveRight();
    // Completing a tower starts a pan of its own, so the MoveRight above is ignored. The index
    // stays 0 because the next tower is now first of the two left.
    EXPECT_EQ(controller->currentCamIndexPosition, 0);
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_TRUE(right->ActiveSelf());
    RunFor(0.35f);
    // Index 0 now stands for x = 2.5: the base of the views has moved on by one step.
    ExpectAt(2.5f, 5.45f, "one tower further");
}

TEST_F(CameraControllerTest, ResetDuringAPanStartsTheOverviewCleanly) {
    controller->Reset();
    RunFor(2.4f);
    controller->MoveRight();
    RunFor(0.1f);
    controller->Reset();
    EXPECT_FALSE(controller->isMoving);
    EXPECT_EQ(controller->currentCamIndexPosition, 0);
    // Long enough for a surviving pan to finish, since 0.35 s covers a whole one, yet still inside
    // the overview's opening hold, where x must be 5.
    RunFor(0.5f);
    ExpectAt(5.f, 9.f, "the stopped pan does not drag the camera");
    RunFor(2.f);
    ExpectAt(0.f, 5.45f, "overview done");
}

TEST_F(CameraControllerTest, AnOverviewReplacesTheRunningOne) {
    controller->Reset();
    RunFor(1.5f);
    controller->OverviewLevel();
    ExpectAt(5.f, 9.f, "restarted");
    RunFor(2.3f);
    ExpectAt(0.f, 5.45f, "ended once");
}

}  // namespace

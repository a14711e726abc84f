/*
 * Drives the camera controller with real frames and checks where the camera stands, how far it is
 * zoomed and which arrow buttons show. The towers stand 2.5 apart, so with three of them the level
 * overview opens at x = 5 with size 9 and glides back to x = 0 with size 5.45. The tower count
 * comes from a callback that reads the fixture's `towers`, which lets a test clear a tower by
 * changing that field. Most tests first run 2.4 s to get past the overview, then pan in steps of
 * 0.35 s, long enough for one pan to finish.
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
        // The controller gets its camera, buttons and tower count before the first frame, because
        // Start runs in that frame and reads the camera position.
        controller = Node::Create("Controllers")->AddComponent<CameraController>();
        controller->camera = camera;
        controller->moveLeftButton = left;
        controller->moveRightButton = right;
        // Reads `towers` at each call, so a later change in a test reaches the controller without
        // wiring it again.
        controller->enemyTowerCount = [this] { return towers; };
        RunFrames(1);  // Start takes the origin
    }
    // The height is compared with the origin in each check, since overview and pans may move the
    // camera sideways only.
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
    // Checked before a frame has run: Reset itself must place the camera. Three towers give 2.5 *
    // (3 - 1) = 5.
    ExpectAt(5.f, 9.f, "at the start");
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_FALSE(right->ActiveSelf());
    RunFor(0.95f);
    ExpectAt(5.f, 9.f, "during the first second");
    // Brings the total to 2.2 s, just short of the end of the glide; the next 0.1 s carries it
    // past 2.25 s.
    RunFor(2.2f - 0.95f);
    EXPECT_FALSE(right->ActiveSelf()) << "no buttons before the glide ends";
    RunFor(0.1f);
    ExpectAt(0.f, 5.45f, "2.25 s later");
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_TRUE(right->ActiveSelf());
}

TEST_F(CameraControllerTest, OneTowerShowsNoButtons) {
    towers = 1;
    controller->Reset();
    ExpectAt(0.f, 9.f, "one tower opens at the start");
    RunFor(2.4f);
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_FALSE(right->ActiveSelf());
}

TEST_F(CameraControllerTest, APanDuringAPanIsIgnored) {
    controller->Reset();
    RunFor(2.4f);
    controller->MoveRight();
    // Comes while the first pan is running and must be dropped, not queued: the index stays 1 and
    // the camera stops at 2.5 instead of 5.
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
    // The count has to drop before OnCompleteATower, as it would in play, because the buttons
    // depend on how many towers are left.
    towers = 2;  // the cleared tower left the enemy list
    controller->OnCompleteATower();
    controller->MoveRight();
    // The index counts from the tower in play, not from the level's start. Following the hero
    // moves the camera to 2.5 yet leaves the index at 0, so the left button stays hidden.
    EXPECT_EQ(controller->currentCamIndexPosition, 0);
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_TRUE(right->ActiveSelf());
    RunFor(0.35f);
    ExpectAt(2.5f, 5.45f, "one tower further");
}

// A turn starting while the player looks at a farther tower brings the towers in play back.
TEST_F(CameraControllerTest, ShowingTheTowersInPlayUndoesThePans) {
    struct Case {
        const char* what;
        int followed;     // towers cleared before the pans (the camera followed the hero)
        int pans;         // right pans after that
        float midPan;     // seconds into the last pan when the turn starts (0: after it)
    };
    const Case cases[] = {
        {"two pans right", 0, 2, 0.f},
        {"during a pan", 0, 1, 0.1f},
        {"after following the hero one tower on", 1, 1, 0.f},
        {"not panned", 0, 0, 0.f},
    };
    for (const auto& c : cases) {
        towers = 3;
        controller->Reset();
        RunFor(2.4f);
        // Each cleared tower shifts the resting place by 2.5. With one followed tower, two remain
        // and the towers in play are seen from x = 2.5.
        for (int i = 0; i < c.followed; ++i) {
            --towers;
            controller->OnCompleteATower();
            controller->MoveRight();
            RunFor(0.35f);
        }
        float inPlay = 2.5f * float(c.followed);
        for (int i = 0; i < c.pans; ++i) {
            controller->MoveRight();
            // Earlier pans run to their end; only the last is cut short when `midPan` is set. In
            // the second case the turn starts 0.1 s into the pan, with the camera between two
            // towers.
            RunFor(i + 1 < c.pans || c.midPan == 0.f ? 0.35f : c.midPan);
        }
        controller->ShowTowersInPlay();
        EXPECT_EQ(controller->currentCamIndexPosition, 0) << c.what;
        EXPECT_FALSE(left->ActiveSelf()) << c.what;
        EXPECT_TRUE(right->ActiveSelf()) << c.what;
        RunFor(0.35f);
        ExpectAt(inPlay, 5.45f, c.what);
        EXPECT_FALSE(controller->isMoving) << c.what;
        controller->MoveRight();
        RunFor(0.35f);
        // In the case with one followed tower this is 2.5 + 2.5 = 5, so the pan starts from the
        // hero's tower and not from the level's origin.
        ExpectAt(inPlay + 2.5f, 5.45f, c.what);  // the arrows pan from there again
    }
}

TEST_F(CameraControllerTest, ResetDuringAPanStartsTheOverviewCleanly) {
    controller->Reset();
    RunFor(2.4f);
    controller->MoveRight();
    RunFor(0.1f);
    controller->Reset();
    EXPECT_FALSE(controller->isMoving);
    EXPECT_EQ(controller->currentCamIndexPosition, 0);
    // 0.5 s outlasts what was left of the pan but stays within the first second, when the overview
    // holds still. A pan that was still running would show as a wrong x.
    RunFor(0.5f);
    ExpectAt(5.f, 9.f, "the stopped pan does not drag the camera");
    RunFor(2.f);
    ExpectAt(0.f, 5.45f, "overview done");
}

TEST_F(CameraControllerTest, AnOverviewReplacesTheRunningOne) {
    controller->Reset();
    RunFor(1.5f);
    // At 1.5 s the first overview is already gliding, so the camera has to jump back to x = 5 and
    // size 9.
    controller->OverviewLevel();
    ExpectAt(5.f, 9.f, "restarted");
    // Counted from the restart: 2.3 s is just past the 2.25 s of one overview.
    RunFor(2.3f);
    ExpectAt(0.f, 5.45f, "ended once");
}

}  // namespace

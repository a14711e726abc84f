/*
 * Checks the circle mask transition that uncovers the screen (Show) and covers it (Close). Both
 * take a callback for their end; a finished Show also deactivates the node, while a finished Close
 * leaves it active with the mask at scale 0.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/UICanvas.h"
#include "presentation/Intro.h"
#include "support/EngineFixture.h"

using engine::Node;

namespace {

class IntroTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<engine::UICanvas>();
        intro = Intro::Build(canvas);
        ASSERT_NE(intro, nullptr);
    }
    Node* Mask() { return intro->circleMask.Get(); }
    Intro* intro = nullptr;
};

TEST_F(IntroTest, OpenCallsBackOnceAtItsEndAndPutsTheMaskAway) {
    int shown = 0;
    intro->Show([&] { ++shown; });
    EXPECT_TRUE(intro->GetNode()->ActiveSelf());
    EXPECT_EQ(Mask()->LocalScale().x, 0.f);
    EXPECT_EQ(intro->State(), IntroState::Open);
    RunFor(intro->openDuration * 0.5f);
    EXPECT_EQ(shown, 0);
    RunFor(intro->openDuration * 0.5f + 0.05f);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(intro->GetNode()->ActiveSelf());
    // Another second shows that the callback does not fire again after the end.
    RunFor(1.f);
    EXPECT_EQ(shown, 1);
}

TEST_F(IntroTest, CloseCallsBackAndLeavesTheScreenCovered) {
    int closed = 0;
    intro->Close([&] { ++closed; });
    RunFor(intro->closeDuration + 0.05f);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(intro->GetNode()->ActiveSelf());
    EXPECT_EQ(Mask()->LocalScale().x, 0.f);
}

TEST_F(IntroTest, NullCallbacksAreSkippedAndSlowMotionDoesNotStallTheTransition) {
    // At this scale a transition on game time would take 20 times as long, so finishing on
    // schedule proves that it runs on unscaled time.
    engine::Time::timeScale = 0.05f;
    intro->Close(nullptr);
    RunFor(intro->closeDuration + 0.05f);
    EXPECT_EQ(intro->State(), IntroState::Default);
    intro->Show(nullptr);
    RunFor(intro->openDuration + 0.05f);
    EXPECT_FALSE(intro->GetNode()->ActiveSelf());
    // The scale is static and would carry over into whatever runs next.
    engine::Time::timeScale = 1.f;
}

TEST_F(IntroTest, ACloseStartedFromTheOpenCallbackKeepsTheMaskShown) {
    int closed = 0;
    // The callback starts a Close just as the Show ends. Hiding the node after the callback would
    // switch off the new transition, so the end of a Show must not undo what its callback began.
    intro->Show([&] { intro->Close([&] { ++closed; }); });
    RunFor(intro->openDuration + 0.05f);
    EXPECT_TRUE(intro->GetNode()->ActiveSelf());
    RunFor(intro->closeDuration + 0.05f);
    EXPECT_EQ(closed, 1);
}

}  // namespace

/*
 * Checks the losing popup: its picture grows from scale 0 on every Show, and its two buttons call
 * separate callbacks. The fixture builds the popup under a canvas and counts restarts; the skip
 * callback is set by the test that needs it.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "presentation/PopupLose.h"
#include "support/EngineFixture.h"

using engine::Node;

namespace {

class PopupLoseTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<engine::UICanvas>();
        popup = PopupLose::Build(canvas);
        ASSERT_NE(popup, nullptr);
        popup->onRestart = [this] { ++restarts; };
    }
    PopupLose* popup = nullptr;
    int restarts = 0;
};

TEST_F(PopupLoseTest, ShowPopsThePictureInAndASecondShowStartsOver) {
    EXPECT_FALSE(popup->IsShown());
    popup->Show();
    EXPECT_TRUE(popup->IsShown());
    Node* image = popup->loseImage.Get();
    // No frame has run since Show, so the scale must be set to 0 at once; otherwise the picture
    // would flash at full size.
    EXPECT_EQ(image->LocalScale().x, 0.f);
    RunFor(0.25f);
    // The usual OutBack curve overshoots: at half its time it stands at about 1.09 and then
    // settles back to 1.
    EXPECT_GT(image->LocalScale().x, 0.9f) << "OutBack is already near full size halfway";
    popup->Show();
    EXPECT_EQ(image->LocalScale().x, 0.f);
    RunFor(PopupLose::kPopDuration + 0.05f);
    EXPECT_FLOAT_EQ(image->LocalScale().x, 1.f);
    popup->Hide();
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(PopupLoseTest, EachButtonRunsItsOwnActionOncePerPress) {
    int skips = 0;
    popup->onSkip = [&] { ++skips; };
    popup->Show();
    auto buttons = popup->GetNode()->GetComponentsInChildren<engine::UIButton>();
    ASSERT_EQ(buttons.size(), 2u);
    for (auto* b : buttons) {
        // Calls the handler directly, without a tap, so neither layout nor the pop-in matters
        // here. A renamed button would leave its count at 0.
        if (b->GetNode()->Name() == "RestartButton") b->onClick();
        if (b->GetNode()->Name() == "SkipButton") b->onClick();
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(skips, 1);
}

}  // namespace

// Pointer routing: interface first, world tap areas behind it.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/TapArea.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using T = PointerEvent::Type;

// Each test starts with a 2×1 world area at the origin, which at 96 px per unit covers canvas x
// 174..366 and y 432..528. Tests push pointer events, run a frame, then compare areaTaps (the
// world got the tap) with clicks (the interface got it).
class TapRoutingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* cam = Node::Create("Camera");
        cam->AddComponent<Camera>()->orthographicSize = 5.f;  // 96 px per unit, (0,0) at (270,480)
        Node* floor = Node::Create("Floor");
        floor->SetPosition({0, 0, 0});
        area = floor->AddComponent<TapArea>(Vec2{2, 1});
        area->onTap = [this] { ++areaTaps; };
    }
    // The whole list is queued before a single frame runs, so Down and Up in one call are handled
    // together. To look at the state while the pointer is held, send Down and Up in separate
    // calls.
    void Send(std::initializer_list<PointerEvent> events) {
        for (auto& e : events) Input::Push(e);
        RunFrames(1);
    }
    // Anchoring to the canvas's top-left corner makes canvasCentre plain canvas pixels. Position
    // {270, 480} with size {100, 100} spans x 220..320 and y 430..530. Each call adds a canvas of
    // its own.
    UIButton* AddButton(Vec2 canvasCentre, Vec2 size) {
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<UICanvas>();
        Node* b = Node::Create("Button", canvas);
        auto* image = b->AddComponent<UIImage>();
        image->SetAnchor({0, 0});
        image->size = size;
        image->SetPosition(canvasCentre);
        auto* button = b->AddComponent<UIButton>();
        button->onClick = [this] { ++clicks; };
        return button;
    }
    TapArea* area = nullptr;
    int areaTaps = 0;
    int clicks = 0;
};

}  // namespace

TEST_F(TapRoutingTest, ATapIsDownAndUpOnTheAreaWithoutLeavingIt) {
    struct Case {
        const char* name;
        std::vector<PointerEvent> events;
        int taps;
    };
    // The first two points lie within the area's 174..366 by 432..528; the third is 72 px past its
    // edge.
    const Vec2 in{270, 480}, in2{350, 500}, out{270, 600};
    // Leaving the area ends the press for good, so coming back before Up does not restore it. The
    // position of Up counts as well: "released outside" has no Move that could have ended the
    // press earlier.
    const Case cases[] = {
        {"tap", {{T::Down, in}, {T::Up, in}}, 1},
        {"slide within", {{T::Down, in}, {T::Move, in2}, {T::Up, in2}}, 1},
        {"outside", {{T::Down, out}, {T::Up, out}}, 0},
        {"left and came back", {{T::Down, in}, {T::Move, out}, {T::Move, in}, {T::Up, in}}, 0},
        {"released outside", {{T::Down, in}, {T::Up, out}}, 0},
        {"cancelled", {{T::Down, in}, {T::Cancel, in}}, 0},
    };
    for (const Case& c : cases) {
        // The area and its counter live through all the cases, so the count starts again for each
        // one.
        areaTaps = 0;
        for (auto& e : c.events) Input::Push(e);
        RunFrames(1);
        EXPECT_EQ(areaTaps, c.taps) << c.name;
    }
}

TEST_F(TapRoutingTest, PressSpanningFramesSurvivesNewAreasAndFollowsScale) {
    Input::Push({T::Down, {270, 480}});
    RunFrames(1);
    Node* other = Node::Create("Other");  // a new area enabled mid-press must not drop the press
    // Three units are 288 px from the press, so what is tested is the arrival of another area and
    // not a contest for the same tap.
    other->SetPosition({0, 3, 0});
    other->AddComponent<TapArea>();
    RunFrames(2);
    Input::Push({T::Up, {270, 480}});
    RunFrames(1);
    EXPECT_EQ(areaTaps, 1);

    // The area scales with its node: at scale 2 the 2×1 area reaches 2 units out.
    area->GetNode()->SetLocalScale({2, 2, 1});
    // 1.9 units are 182.4 px, so the tap lands at x 452.4: past the unscaled edge at 366 but
    // inside the scaled one at 462.
    Input::Tap({270 + 1.9f * 96, 480});
    RunFrames(1);
    EXPECT_EQ(areaTaps, 2);
}

TEST_F(TapRoutingTest, TopmostAreaTakesTheTap) {
    Node* top = Node::Create("Top");
    auto* upper = top->AddComponent<TapArea>(Vec2{1, 1});
    int upperTaps = 0;
    upper->onTap = [&] { ++upperTaps; };
    Input::Tap({270, 480});
    RunFrames(1);
    EXPECT_EQ(upperTaps, 1) << "newer area wins a tie";
    // Priority changes while both areas are live, so the next tap has to be ordered by the current
    // value, not by one fixed at creation.
    area->priority = 1;
    Input::Tap({270, 480});
    RunFrames(1);
    // A total of 1 after two taps also shows that the first tap did not fall through to the lower
    // area.
    EXPECT_EQ(areaTaps, 1) << "higher priority wins";
    EXPECT_EQ(upperTaps, 1);
}

// One scene carries through all the steps, so both counters are running totals: clicks stays at 1
// after the first tap, and areaTaps moves once a press misses the button.
TEST_F(TapRoutingTest, ButtonOverTheAreaTakesThePressAndTheWorldNeverSeesIt) {
    UIButton* button = AddButton({270, 480}, {100, 100});
    UIElement* face = button->Target();

    Send({{T::Down, {270, 480}}});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FLOAT_EQ(face->pressScale, UIButton::kPressedScale);
    EXPECT_LT(face->stateTint.r, 1.f);
    EXPECT_TRUE(UI::IsPointerOverUI());
    Send({{T::Up, {270, 480}}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(areaTaps, 0);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FLOAT_EQ(face->pressScale, 1.f);

    // Dragged off the button: no click, pressed look released.
    Send({{T::Down, {270, 480}}, {T::Move, {270, 700}}});
    // Checked before Up: y 700 is 170 px below the button's edge at 530, so the move alone must
    // release the pressed look.
    EXPECT_FALSE(button->IsPressed());
    Send({{T::Up, {270, 700}}});
    EXPECT_EQ(clicks, 1);

    // Disabled: the press is still the interface's, nothing clicks, the world stays untouched.
    button->SetInteractable(false);
    Send({{T::Down, {270, 480}}, {T::Up, {270, 480}}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(areaTaps, 0);

    // Beside the button (it spans x 220..320) but on the area, the world gets the tap.
    Send({{T::Down, {340, 480}}, {T::Up, {340, 480}}});
    EXPECT_FALSE(UI::IsPointerOverUI());
    EXPECT_EQ(areaTaps, 1);
    // The same point that the button took until now reaches the area behind it, which brings the
    // total from 1 to 2.
    button->GetNode()->SetActive(false);
    Send({{T::Down, {270, 480}}, {T::Up, {270, 480}}});
    EXPECT_EQ(areaTaps, 2) << "a hidden button hides nothing";
}

TEST_F(TapRoutingTest, LayoutFollowsAnchorsPivotAndParentScale) {
    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<UICanvas>();
    Node* popup = Node::Create("Popup", canvas);
    auto* panel = popup->AddComponent<UIImage>();
    panel->size = {400, 300};  // centred on the canvas
    Node* close = Node::Create("Close", popup);
    auto* corner = close->AddComponent<UIImage>();
    corner->SetAnchor({1, 0});  // top-right of the panel
    corner->size = {40, 40};
    struct Case {
        float popupScale;
        Vec2 inside, outside;
    };
    // Panel spans x 70..470, y 330..630; the close button is centred on its top-right corner.
    const Case cases[] = {{1.f, {470, 330}, {500, 300}}, {0.5f, {370, 405}, {470, 330}}};
    // At scale 1 the 40 px close button spans x 450..490 and y 310..350, so {500, 300} misses it.
    // At 0.5 the panel shrinks about its centre to 200×150, the corner moves to (370, 405), and
    // its old place at (470, 330) must no longer hit.
    for (const Case& c : cases) {
        popup->SetLocalScale({c.popupScale, c.popupScale, 1});
        EXPECT_EQ(UI::Raycast(c.inside), corner) << c.popupScale;
        EXPECT_NE(UI::Raycast(c.outside), corner) << c.popupScale;
    }
    // The popup still has scale 0.5 from the last case, so the rectangle must include it: 400 wide
    // becomes 200, starting at x 170.
    engine::Rect r = panel->CanvasRect();
    EXPECT_NEAR(r.x, 270 - 100, 1e-3f);
    EXPECT_NEAR(r.w, 200, 1e-3f);
}

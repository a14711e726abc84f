// Interface widgets through the real pointer and key path: Input events, one frame, the result.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIDropdown.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInputField.h"
#include "engine/ui/UILayoutGroup.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UITabs.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using T = PointerEvent::Type;

// Test fixture that drives widgets only through queued Input events and whole frames, so hit
// testing, press tracking and layout all take part. Each test starts with a fresh canvas and a
// reset event system. Coordinates are canvas pixels with y growing downwards.
class WidgetsTest : public EngineTest {
protected:
    // The event system is reset both here and in TearDown because its state is static: a press or
    // selection left by one test would otherwise steer the next. The base class is set up first
    // and torn down last, so the nodes are created in a running engine.
    void SetUp() override {
        EngineTest::SetUp();
        UIEventSystem::Reset();
        canvas = Node::Create("Canvas");
        canvas->AddComponent<UICanvas>();
    }
    void TearDown() override {
        UIEventSystem::Reset();
        EngineTest::TearDown();
    }
    // All events of one call are queued before a single frame runs. Put events in separate calls
    // when the code under test has to see them in different frames, as the drag tests do with
    // their moves.
    void Send(std::initializer_list<PointerEvent> events) {
        for (auto& e : events) Input::Push(e);
        RunFrames(1);
    }
    void Tap(Vec2 p) { Send({{T::Down, p}, {T::Up, p}}); }
    // The parameter type is qualified because this method hides the enum of the same name inside
    // the class. Test bodies can still write Key::Escape, since lookup before :: ignores
    // functions.
    void Key(engine::Key k) {
        Input::PushKey({k});
        RunFrames(1);
    }
    // Anchors the element to its parent's top-left corner, so on the canvas the position is the
    // element's centre in the same coordinates as the pointer events. A size of {200, 200} at
    // {200, 200} covers 100..300 on both axes.
    template <class E> E* Place(const char* name, Vec2 centre, Vec2 size, Node* parent = nullptr) {
        Node* n = Node::Create(name, parent ? parent : canvas);
        auto* e = n->AddComponent<E>();
        e->SetAnchor({0, 0});
        e->size = size;
        e->SetPosition(centre);
        return e;
    }
    // A 300×400 list at the canvas's top-left (20, 100) holding `count` 100-pixel rows.
    UIScrollView* List(int count, std::vector<int>* clicks = nullptr) {
        auto* sv = UIScrollView::Build(canvas, {300, 400});
        sv->SetAnchor({0, 0});
        // With the pivot in the corner, {20, 100} is the list's top-left, not its centre. The view
        // then covers x 20..320 and y 100..500, and row i starts at y 100 + 100 * i.
        sv->pivot = {0, 0};
        sv->SetPosition({20, 100});
        auto* layout = sv->Content()->GetNode()->AddComponent<UILayoutGroup>();
        layout->spacing = 0;
        for (int i = 0; i < count; ++i) {
            Node* row = Node::Create("Row" + std::to_string(i), sv->Content()->GetNode());
            row->AddComponent<UIImage>()->size = {300, 100};
            // The lambda keeps the caller's pointer, so the vector must outlive the list. The row
            // number is copied, giving each button its own index.
            if (clicks) row->AddComponent<UIButton>()->onClick = [clicks, i] { clicks->push_back(i); };
        }
        // No frame has run yet, so the layout is brought up to date here; callers read row
        // rectangles and the scroll range straight after this returns.
        UI::RefreshLayout();
        return sv;
    }
    Node* canvas = nullptr;
};

}  // namespace

TEST_F(WidgetsTest, HitTestListsElementsTopmostFirstAndRespectsClipping) {
    auto* back = Place<UIImage>("Back", {200, 200}, {200, 200});
    auto* front = Place<UIImage>("Front", {220, 220}, {60, 60}, back->GetNode());
    // Changing the anchor to the parent's middle changes what the position means: Back's centre
    // (200, 200) plus (20, 20) puts Front's centre at (220, 220), inside both images.
    front->SetAnchor({0.5f, 0.5f});
    front->SetPosition({20, 20});
    auto hits = UIEventSystem::RaycastAll({220, 220});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], front);
    EXPECT_EQ(hits[1], back);
    EXPECT_TRUE(UIEventSystem::RaycastAll({10, 900}).empty());

    // Rows scrolled out of the viewport are neither drawn nor hit.
    auto* sv = List(8);
    // Negative y moves the content up. Row 0 goes from y 100..200 to -200..-100, wholly above the
    // view that starts at 100.
    sv->SetContentPosition({0, -300});
    UIElement* row0 = sv->Content()->GetNode()->GetChild(0)->GetComponent<UIElement>();
    Rect r0 = row0->CanvasRect();
    EXPECT_LT(r0.y + r0.h, 100.f);  // above the viewport
    for (UIElement* e : UIEventSystem::RaycastAll({100, 50})) EXPECT_NE(e, row0);
}

TEST_F(WidgetsTest, DraggingAListScrollsWithoutClickingTheRowItStartedOn) {
    std::vector<int> clicks;
    auto* sv = List(10, &clicks);
    Tap({150, 150});
    EXPECT_EQ(clicks, std::vector<int>{0});

    Send({{T::Down, {150, 450}}});
    for (int y = 440; y >= 250; y -= 10) Send({{T::Move, {150, float(y)}}});
    // The content has followed the pointer by 200 px, so row 3, pressed at y 450, is still under
    // the pointer at y 250. Only the cancelled press keeps this release from being a click.
    Send({{T::Up, {150, 250}}});
    EXPECT_EQ(clicks, std::vector<int>{0}) << "the drag must cancel the row's press";
    // The scroll must equal the full distance from 450 to 250, so the pixels spent before the drag
    // was recognised are not lost.
    EXPECT_NEAR(sv->Content()->Position().y, -200.f, 1.f);
}

// The drag threshold is measured from the press: a slow drag of small steps still becomes a
// drag and cancels the row's press.
TEST_F(WidgetsTest, ASlowDragOfSmallStepsStillScrollsAndCancelsThePress) {
    std::vector<int> clicks;
    auto* sv = List(10, &clicks);
    Send({{T::Down, {150, 450}}});
    // Each step is a frame of its own and moves just 3 px; comparing single steps with the
    // threshold, instead of the total of 99 px, would leave the press alive.
    for (int y = 447; y >= 351; y -= 3) Send({{T::Move, {150, float(y)}}});
    Send({{T::Up, {150, 351}}});
    EXPECT_TRUE(clicks.empty()) << "a drag of 99 px in 3 px steps clicked the row";
    EXPECT_LT(sv->Content()->Position().y, -50.f) << "the list did not follow the drag";
}

TEST_F(WidgetsTest, InertiaGlidesSlowsAndStopsAtTheEnd) {
    auto* sv = List(10);  // 1000 tall in a 400 viewport: range 600
    EXPECT_NEAR(sv->ScrollRange().y, 600.f, 0.5f);
    // A flick upwards: 30 px per frame.
    Send({{T::Down, {150, 480}}});
    for (int i = 1; i <= 6; ++i) Send({{T::Move, {150, 480.f - 30.f * float(i)}}});
    Send({{T::Up, {150, 300}}});
    float released = sv->Content()->Position().y;
    float speed = std::abs(sv->Velocity().y);
    EXPECT_GT(speed, 300.f);
    RunFrames(10);
    EXPECT_LT(sv->Content()->Position().y, released) << "keeps gliding after release";
    EXPECT_LT(std::abs(sv->Velocity().y), speed) << "and slows down";
    // At release the content is about 180 px up, so the glide has some 420 px left to the limit at
    // -600. Four seconds must be enough to get there and stop.
    RunFor(4.f);
    EXPECT_NEAR(sv->Content()->Position().y, -600.f, 0.5f) << "clamped at the far end";
    // Compared exactly: reaching the limit must clear the velocity, not merely let it fade.
    EXPECT_EQ(sv->Velocity().y, 0.f);
    EXPECT_NEAR(sv->NormalizedPosition().y, 1.f, 1e-3f);

    // Dragging past the start stops at the start; a content smaller than the view rests on top.
    sv->SetContentPosition({0, 500});
    // Valid positions run from -600 to 0 here, so 500 is clamped to 0.
    EXPECT_EQ(sv->Content()->Position().y, 0.f);
    // Deleting from the last index down keeps the remaining indices valid. Rows 0 to 2 stay, 300
    // px in a 400 px view, so the range is held at 0 instead of becoming -100.
    for (int i = 9; i >= 3; --i) Node::DestroyImmediate(sv->Content()->GetNode()->GetChild(size_t(i)));
    UI::RefreshLayout();
    sv->SetContentPosition({0, -200});
    EXPECT_EQ(sv->Content()->Position().y, 0.f);
    EXPECT_EQ(sv->ScrollRange().y, 0.f);
}

TEST_F(WidgetsTest, DropdownOpensChoosesAndCloses) {
    auto* dd = Place<UIDropdown>("Language", {270, 300}, {300, 70});
    dd->options = {"English", "日本", "Deutsch"};
    std::vector<int> changes;
    dd->onValueChanged = [&](int v) { changes.push_back(v); };

    Tap({270, 300});
    ASSERT_TRUE(dd->IsExpanded());
    auto items = dd->ItemNodes();
    ASSERT_EQ(items.size(), 3u);
    // The item nodes appeared with the tap; another frame runs before their rectangles are read.
    // The face covers y 265..335, which gives the bound checked below.
    RunFrames(1);
    Rect second = items[1]->GetComponent<UIElement>()->CanvasRect();
    EXPECT_GT(second.y, 335.f) << "the list opens below the face";
    Tap({second.x + second.w / 2, second.y + second.h / 2});
    EXPECT_EQ(dd->Value(), 1);
    EXPECT_EQ(dd->CaptionText(), "日本");
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(changes, std::vector<int>{1});

    // A tap beside the open list closes it and chooses nothing.
    Tap({270, 300});
    ASSERT_TRUE(dd->IsExpanded());
    Tap({20, 900});
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(changes.size(), 1u);

    // Selected (tapped), Escape closes the list and the arrow keys step through the options.
    Tap({270, 300});
    Key(Key::Escape);
    EXPECT_FALSE(dd->IsExpanded());
    Key(Key::Down);
    // The value was 1, so the first press selects 2 and the second finds no further option. It
    // must not report a change either, as the final list {1, 2} shows.
    Key(Key::Down);
    EXPECT_EQ(dd->Value(), 2);
    // An index past the last option leaves the value at 2 and calls no callback.
    dd->SetValue(7);
    EXPECT_EQ(dd->Value(), 2);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

TEST_F(WidgetsTest, InputFieldTakesTypedAndComposedTextWhileFocused) {
    auto* field = Place<UIInputField>("Name", {270, 200}, {300, 60});
    field->characterLimit = 6;
    std::string ended;
    field->onEndEdit = [&](const std::string& s) { ended = s; };

    // Text that arrives without focus has to be dropped in its frame, not kept for later: after
    // the tap the field holds just the newly typed letters.
    Input::PushText("ignored");
    RunFrames(1);
    EXPECT_EQ(field->Text(), "") << "no text before it is focused";

    Tap({270, 200});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(Input::TextInputWanted());
    // The control byte is filtered out of the typed text, and the composition is held apart from
    // Text() until it is committed.
    Input::PushText("ab\x01");
    Input::PushComposition("にほ", 2);
    RunFrames(1);
    EXPECT_EQ(field->Text(), "ab");
    EXPECT_EQ(field->Composition(), "にほ");
    Key(Key::Backspace);
    EXPECT_EQ(field->Text(), "ab") << "keys belong to the input method while it composes";
    // The limit counts code points, not bytes: two letters plus five characters make seven, so the
    // last one is cut. In UTF-8 each Japanese character here takes three bytes, and Backspace must
    // remove all three together.
    Input::PushText("日本語です");
    RunFrames(1);
    EXPECT_EQ(field->Text(), "ab日本語で") << "cut at six code points";
    Key(Key::Backspace);
    EXPECT_EQ(field->Text(), "ab日本語");
    Key(Key::Home);
    // Home has put the caret before the "a", so Delete removes that letter and not the last one.
    Key(Key::Delete);
    EXPECT_EQ(field->Text(), "b日本語");

    Tap({20, 900});  // a tap elsewhere ends the edit
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(Input::TextInputWanted());
    EXPECT_EQ(ended, "b日本語");
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndTheArrowKeys) {
    auto* slider = Place<UISlider>("Volume", {270, 400}, {300, 40});
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    float last = -1;
    slider->onValueChanged = [&](float v) { last = v; };
    // The handle's centre travels from 20 px in to 20 px before the end (x 140..400).
    Send({{T::Down, {140, 400}}});
    EXPECT_EQ(slider->Value(), 0.f);
    Send({{T::Move, {400, 400}}});
    EXPECT_EQ(slider->Value(), 10.f);
    // The track covers y 380..420, so y 470 is outside it, yet the press still owns the pointer.
    // The value comes from x alone: (270 - 140) / 260 * 10 = 5.
    Send({{T::Move, {270, 470}}, {T::Up, {270, 470}}});
    EXPECT_EQ(slider->Value(), 5.f) << "the drag keeps steering off the track";
    // The earlier press left the slider selected, so the key reaches it without another tap; with
    // whole numbers one press moves the value by 1.
    Key(Key::Left);
    EXPECT_EQ(last, 4.f);
}

TEST_F(WidgetsTest, TabsShowOnePageAtATime) {
    auto* tabs = canvas->AddComponent<UITabs>();
    Node* pageA = Node::Create("PageA", canvas);
    Node* pageB = Node::Create("PageB", canvas);
    auto* a = Place<UIImage>("TabA", {100, 50}, {100, 60})->GetNode()->AddComponent<UIButton>();
    auto* b = Place<UIImage>("TabB", {220, 50}, {100, 60})->GetNode()->AddComponent<UIButton>();
    // The first page added becomes the visible one and later pages are hidden on adding. The order
    // of the calls also gives the index that Selected() returns.
    tabs->Add(a, pageA);
    tabs->Add(b, pageB);
    EXPECT_TRUE(pageA->ActiveSelf());
    EXPECT_FALSE(pageB->ActiveSelf());
    Tap({220, 50});
    EXPECT_EQ(tabs->Selected(), 1);
    EXPECT_FALSE(pageA->ActiveSelf());
    EXPECT_TRUE(pageB->ActiveSelf());
}

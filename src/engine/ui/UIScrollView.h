#pragma once
// A scroll list: `content` (a child of `viewport`, usually with a UILayoutGroup) moves inside
// the viewport, which clips it. Drag moves it, release lets it glide on (inertia, slowing by
// decelerationRate per second of real time), and it is always clamped so that the content never
// leaves a gap at either end (content smaller than the viewport rests at the top or left).
//
//   auto* sv = UIScrollView::Build(parent, {400, 500});   // viewport + content made for you
//   sv->Content()->GetNode()->AddComponent<UILayoutGroup>();

#include <functional>

#include "engine/Object.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

class UIScrollView : public UIElement, public UIPointerReceiver {
public:
    Ref<UIElement> viewport;  // clips the content; the scroll view itself when unset
    Ref<UIElement> content;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    std::function<void(Vec2)> onValueChanged;  // normalized position after each move

    UIScrollView() { raycastTarget = true; }

    UIElement* Viewport() const;
    UIElement* Content() const { return content.Get(); }
    Vec2 Velocity() const { return velocity_; }
    bool IsDragging() const { return dragging_; }
    void StopMovement() { velocity_ = {}; }

    // 0 at the top (left), 1 at the bottom (right); 0 when the content fits.
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 p);
    // Places the content at a local position, clamped to the scroll range.
    void SetContentPosition(Vec2 p);
    // How far the content may move from its resting place (≥ 0 each axis).
    Vec2 ScrollRange();
    // Applies the layout groups so sizes and positions are current.
    void RefreshLayout();

    bool TakesDrag() const override { return true; }
    void OnUIBeginDrag(Vec2 canvas) override;
    void OnUIDrag(Vec2 canvas, Vec2 delta) override;
    void OnUIEndDrag(Vec2 canvas) override;
    void Update() override;
    void OnDisable() override;

    // A scroll view with a clipping viewport filling it and a top-anchored content.
    static UIScrollView* Build(Node* parent, Vec2 size, const char* name = "ScrollView");

private:
    // The content position range: rest (top-left aligned) and the farthest scroll.
    void Limits(Vec2& rest, Vec2& far);
    Vec2 Clamp(Vec2 p);
    float CanvasScale();
    Vec2 velocity_;
    Vec2 dragStartContent_, dragStartPointer_;
    double lastDragTime_ = 0;
    bool dragging_ = false;
};

}  // namespace engine

/*
 * Moves a content element inside a viewport by drag, glide or direct call, and holds it to a range
 * worked out from their current rects. Limits computes that range afresh on each call, so a layout
 * change needs no notice, and the clamping and normalized positions build on it. Moves pass
 * through SetContentPosition, which clamps and notifies. Dragging also feeds velocity_, which
 * Update spends as a glide after the release.
 */
#include "engine/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

namespace engine {

UIElement* UIScrollView::Viewport() const {
    UIElement* v = viewport.Get();
    return v ? v : const_cast<UIScrollView*>(this);
}

// Canvas units per local unit, taken from the heights alone. The lower bound keeps the division in
// OnUIDrag finite.
float UIScrollView::CanvasScale() {
    UIElement* v = Viewport();
    Rect local = v->LocalRect(), canvas = v->CanvasRect();
    return std::fabs(local.h) > 1e-3f ? std::max(canvas.h / std::fabs(local.h), 1e-3f) : 1.f;
}

// Finds where the content's top-left corner meets the viewport's (rest) and where its far edges do
// (far). Content 800 high in a viewport of 500 gives far.y = rest.y - 300; content that fits gives
// far = rest. Far never exceeds rest, which the std::clamp in Clamp needs.
void UIScrollView::Limits(Vec2& rest, Vec2& far) {
    UIElement* c = content.Get();
    UIElement* v = Viewport();
    Vec2 p = c ? c->Position() : Vec2{};
    rest = far = p;
    if (!c) return;
    // The content's rect in the viewport's space (the content is the viewport's child).
    Rect vr = v->LocalRect();
    Affine2 toView = v->ToCanvas().Inverse() * c->ToCanvas();
    Rect cr = c->LocalRect();
    // The mapped corners are sorted because a negative size or scale can swap them.
    Vec2 a = toView.Apply({cr.x, cr.y}), b = toView.Apply({cr.x + cr.w, cr.y + cr.h});
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    rest = {p.x - (lo.x - vr.x), p.y - (lo.y - vr.y)};
    far = {rest.x - std::max(0.f, (hi.x - lo.x) - std::fabs(vr.w)), rest.y - std::max(0.f, (hi.y - lo.y) - std::fabs(vr.h))};
    // A locked axis gets its current position as both ends, so clamping leaves it alone.
    if (!horizontal) rest.x = far.x = p.x;
    if (!vertical) rest.y = far.y = p.y;
}

Vec2 UIScrollView::Clamp(Vec2 p) {
    Vec2 rest, far;
    Limits(rest, far);
    return {std::clamp(p.x, far.x, rest.x), std::clamp(p.y, far.y, rest.y)};
}

Vec2 UIScrollView::ScrollRange() {
    Vec2 rest, far;
    Limits(rest, far);
    return {rest.x - far.x, rest.y - far.y};
}

Vec2 UIScrollView::NormalizedPosition() {
    UIElement* c = content.Get();
    if (!c) return {};
    Vec2 rest, far;
    Limits(rest, far);
    Vec2 p = c->Position();
    // A range of half a unit or less counts as none, which also avoids dividing by zero. With rest
    // 0 and far -300, position -150 gives 0.5.
    auto norm = [](float v, float r, float f) { return r - f > 0.5f ? std::clamp((r - v) / (r - f), 0.f, 1.f) : 0.f; };
    return {norm(p.x, rest.x, far.x), norm(p.y, rest.y, far.y)};
}

void UIScrollView::SetNormalizedPosition(Vec2 n) {
    Vec2 rest, far;
    Limits(rest, far);
    SetContentPosition({Lerp(rest.x, far.x, Clamp01(n.x)), Lerp(rest.y, far.y, Clamp01(n.y))});
}

void UIScrollView::SetContentPosition(Vec2 p) {
    UIElement* c = content.Get();
    if (!c) return;
    Vec2 clamped = Clamp(p);
    Vec2 old = c->Position();
    c->SetPosition(clamped);
    // Compares after clamping, so pushing against an end, or the clamp Update repeats while at
    // rest, does not call back.
    if ((clamped - old).Length() > 1e-4f && onValueChanged) onValueChanged(NormalizedPosition());
}

void UIScrollView::RefreshLayout() { UI::RefreshLayout(); }

void UIScrollView::OnUIBeginDrag(Vec2 canvas) {
    if (!content.Get()) return;
    dragging_ = true;
    velocity_ = {};
    dragStartContent_ = content.Get()->Position();
    dragStartPointer_ = canvas;
    lastDragTime_ = Time::unscaledTime;
}

void UIScrollView::OnUIDrag(Vec2 canvas, Vec2 delta) {
    UIElement* c = content.Get();
    if (!dragging_ || !c) return;
    float k = 1.f / CanvasScale();
    Vec2 moved = (canvas - dragStartPointer_) * k;
    Vec2 before = c->Position();
    // Measured from the start of the drag, not summed from deltas: a pointer that overshoots an
    // end must come back as far before the content moves again.
    Vec2 target = dragStartContent_ + Vec2{horizontal ? moved.x : 0.f, vertical ? moved.y : 0.f};
    SetContentPosition(target);
    double dt = Time::unscaledTime - lastDragTime_;
    // Several moves can arrive within one frame; a 60th of a second then replaces the zero time
    // step.
    float step = float(dt > 1e-4 ? dt : 1.0 / 60.0);
    Vec2 now = (c->Position() - before) * (1.f / step);
    (void)delta;
    // Smooths the speed: a step of 1/60 s takes in about 17% of the new reading, one of 0.1 s or
    // more all of it.
    float blend = std::min(1.f, step * 10.f);
    velocity_ = velocity_ + (now - velocity_) * blend;
    lastDragTime_ = Time::unscaledTime;
}

void UIScrollView::OnUIEndDrag(Vec2) {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void UIScrollView::Update() {
    UIElement* c = content.Get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime;
    if (dragging_) {
        // A pointer held still loses its speed.
        if (Time::unscaledTime - lastDragTime_ > 1e-4) velocity_ = velocity_ * std::max(0.f, 1.f - dt * 10.f);
        return;
    }
    Vec2 p = c->Position();
    if (inertia && velocity_.Length() > 1.f && dt > 0.f) {
        Vec2 target = p + velocity_ * dt;
        Vec2 clamped = Clamp(target);
        // Only the axis that hit its end stops; the other glides on.
        if (std::fabs(clamped.x - target.x) > 1e-3f) velocity_.x = 0.f;
        if (std::fabs(clamped.y - target.y) > 1e-3f) velocity_.y = 0.f;
        // The power of dt makes the slowing independent of frame rate: two steps of 0.5 s leave
        // the same share as one of 1 s.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        SetContentPosition(clamped);
    } else {
        velocity_ = {};
        // The content may have shrunk or grown since the last frame.
        SetContentPosition(p);
    }
}

void UIScrollView::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

UIScrollView* UIScrollView::Build(Node* parent, Vec2 size, const char* name) {
    Node* n = Node::Create(name, parent);
    auto* sv = n->AddComponent<UIScrollView>();
    sv->size = size;
    Node* vp = Node::Create("Viewport", n);
    auto* view = vp->AddComponent<UIElement>();
    view->Stretch();
    view->clipChildren = true;
    Node* ct = Node::Create("Content", vp);
    auto* content = ct->AddComponent<UIElement>();
    content->anchorMin = {0.f, 0.f};
    // Anchored across the full width, so size.x is an addition to the viewport's width and stays
    // 0.
    content->anchorMax = {1.f, 0.f};
    content->pivot = {0.f, 0.f};
    content->size = {0.f, size.y};
    sv->viewport = view;
    sv->content = content;
    return sv;
}

}  // namespace engine

/*
 * Works out where an element lies by walking up its parents on each call; nothing is cached here,
 * so a change to a parent shows at the next query. LocalRect gives the size around the pivot and
 * ToCanvas places it, and CanvasRect and HitTest combine the two. The walk ends at UICanvas, whose
 * overrides of both ask no parent.
 */
#include "engine/ui/UIElement.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/ui/UICanvas.h"

namespace engine {

void UIElement::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    size = {-2 * inset, -2 * inset};
    SetPosition({});
}

Vec2 UIElement::Position() const { return GetNode() ? GetNode()->LocalPosition().xy() : Vec2{}; }

void UIElement::SetPosition(Vec2 p) {
    if (Node* n = GetNode()) n->SetLocalPosition({p, n->LocalPosition().z});
}

UIElement* UIElement::ParentElement() const {
    for (Node* n = GetNode() ? GetNode()->GetParent() : nullptr; n; n = n->GetParent())
        if (auto* e = n->GetComponent<UIElement>()) return e;
    return nullptr;
}

UICanvas* UIElement::Canvas() const { return GetNode() ? GetNode()->GetComponentInParent<UICanvas>() : nullptr; }

namespace {
engine::Rect ParentRect(const UIElement* parent) {
    return parent ? parent->LocalRect() : engine::Rect{0, 0, UICanvas::kReferenceWidth, UICanvas::kReferenceHeight};
}
}  // namespace

engine::Rect UIElement::LocalRect() const {
    engine::Rect pr = ParentRect(ParentElement());
    // With Stretch(10) under a 540-wide parent this is 540 * 1 - 20 = 520, and a centre pivot puts
    // the left edge at -260.
    float w = pr.w * (anchorMax.x - anchorMin.x) + size.x;
    float h = pr.h * (anchorMax.y - anchorMin.y) + size.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Affine2 UIElement::ToCanvas() const {
    const UIElement* parent = ParentElement();
    engine::Rect pr = ParentRect(parent);
    Vec2 spanMin{pr.x + pr.w * anchorMin.x, pr.y + pr.h * anchorMin.y};
    Vec2 spanMax{pr.x + pr.w * anchorMax.x, pr.y + pr.h * anchorMax.y};
    Vec2 at{Lerp(spanMin.x, spanMax.x, pivot.x), Lerp(spanMin.y, spanMax.y, pivot.y)};
    at += Position();
    Node* n = GetNode();
    Vec2 scale = n ? n->LocalScale().xy() : Vec2{1, 1};
    float rotation = n ? n->LocalRotation() : 0.f;
    // pressScale is folded in here, so children shrink with the element: their own maps go through
    // this one.
    Affine2 local = Affine2::TRS(at, rotation, scale * pressScale);
    return parent ? parent->ToCanvas() * local : local;
}

engine::Rect UIElement::CanvasRect() const {
    engine::Rect r = LocalRect();
    return engine::TransformedBounds(ToCanvas(), {r.x, r.y}, {r.x + r.w, r.y + r.h});
}

bool UIElement::HitTest(Vec2 canvasPoint) const {
    engine::Rect r = LocalRect();
    Vec2 p = ToCanvas().Inverse().Apply(canvasPoint);
    // An inset of more than half the parent makes the width or height negative, so the edges are
    // put in order first.
    return p.x >= std::min(r.x, r.x + r.w) && p.x <= std::max(r.x, r.x + r.w) && p.y >= std::min(r.y, r.y + r.h) &&
           p.y <= std::max(r.y, r.y + r.h);
}

}  // namespace engine

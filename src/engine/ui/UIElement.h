#pragma once
// A rectangle of the interface, laid out on a 540×960 reference canvas (pixels, origin top-left,
// y down), the way a popup or HUD is designed.
//
// Layout: the parent's rect, cut by anchorMin..anchorMax (0..1, (0,0) = top-left), gives the
// anchor span; the element is `size` larger than that span (so with equal anchors it is exactly
// `size`); its pivot (0..1 of its own rect) sits at the span's pivot point plus the node's local
// position. The node's local scale and rotation act around the pivot, so Tween::Scale and
// Tween::LocalMove work on interface nodes as on world nodes.
//
// Subclasses draw through DrawUI (images, text, skeleton graphics inside the interface).

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Drawable.h"

namespace engine {

class UICanvas;

class UIElement : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100.f, 100.f};
    bool raycastTarget = false;  // takes presses (and hides the world behind it)
    bool clipChildren = false;   // children are drawn and hit only inside this rect

    // Visual state of a button press, applied to this element and everything under it.
    float pressScale = 1.f;
    Color stateTint = Color(1, 1, 1, 1);

    void SetAnchor(Vec2 a) { anchorMin = anchorMax = a; }
    // Fills the parent, `inset` pixels in from each edge.
    void Stretch(float inset = 0.f);
    Vec2 Position() const;  // the node's local position, in reference pixels
    void SetPosition(Vec2 p);

    // The rect in the element's own space: the pivot is the origin.
    virtual engine::Rect LocalRect() const;
    // Element space → canvas reference pixels.
    virtual Affine2 ToCanvas() const;
    // Axis-aligned bounds on the canvas.
    engine::Rect CanvasRect() const;
    bool HitTest(Vec2 canvasPoint) const;

    UIElement* ParentElement() const;
    UICanvas* Canvas() const;

    // ctx.view maps canvas pixels to the screen; draw with ctx.view * toCanvas.
    virtual void DrawUI(RenderContext& /*ctx*/, const Affine2& /*toCanvas*/) {}
};

}  // namespace engine

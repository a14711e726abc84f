#pragma once
// A filled panel, badge or button face: a rounded rectangle (or ellipse, or pill) filling the
// element's rect, with an optional vertical gradient, outline, soft drop shadow, and icon shapes.

#include <optional>
#include <vector>

#include "engine/render/Shape.h"
#include "engine/ui/UIElement.h"

namespace engine {

class UIImage : public UIElement {
public:
    UIImage() { raycastTarget = true; }

    ShapeKind kind = ShapeKind::Rect;  // Rect, Ellipse or Capsule
    Color color = Color(1, 1, 1, 1);
    std::optional<Color> gradientBottom;
    float cornerRadius = 16.f;  // reference pixels
    float outlineWidth = 0.f;
    Color outlineColor = Color::Hex(0x2B2140);
    // Drop shadow below the face (offset in pixels, y down); none while shadowBlur is 0.
    float shadowBlur = 0.f;
    Vec2 shadowOffset{0.f, 6.f};
    Color shadowColor = Color(0, 0, 0, 0.3f);
    // Extra shapes in element space around the rect's centre (reference pixels, y down).
    std::vector<Shape> icon;

    void DrawUI(RenderContext& ctx, const Affine2& toCanvas) override;
};

}  // namespace engine

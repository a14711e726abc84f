#pragma once
// Orthographic 2D camera. It looks at its node's world position; `orthographicSize` is half the
// visible height in world units. The view is the portrait 540×960 logical screen.
//
// World: units, y up. Screen: logical pixels, origin top-left, y down.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
public:
    static constexpr float kDefaultSize = 5.45f;

    // The first active, enabled camera of the current scene (null when there is none).
    static Camera* Main();

    float orthographicSize = kDefaultSize;
    Color backgroundColor = Color::Hex(0x87C7EB);
    Vec2 screenSize{540.f, 960.f};  // logical pixels

    float PixelsPerUnit() const;
    Vec2 HalfExtents() const;  // world units visible left/right and up/down of the centre
    Affine2 WorldToScreen() const;
    Vec2 WorldToScreenPoint(Vec2 world) const;
    Vec2 ScreenToWorldPoint(Vec2 screen) const;
    engine::Rect VisibleWorldRect() const;
};

}  // namespace engine

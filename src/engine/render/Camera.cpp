/*
 * Converts between world units and logical screen pixels, and finds the camera to draw with.
 * WorldToScreen combines the node's position with PixelsPerUnit, and both point conversions use
 * that one map, so they stay inverses of each other.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

Camera* Camera::Main() {
    // Asked several times a frame: keep the last answer while it stays usable.
    static Ref<Camera> cached;
    if (Camera* c = cached.Get(); c && c->IsActiveAndEnabled()) return c;
    for (Camera* c : Scene::Current().FindComponents<Camera>())
        if (c->IsActiveAndEnabled()) {
            cached = c;
            return c;
        }
    cached = nullptr;
    return nullptr;
}

// The lower limit avoids dividing by zero. With the defaults, 960 / (2 * 5.45) gives about 88
// pixels per unit.
float Camera::PixelsPerUnit() const { return screenSize.y / (2.f * std::max(orthographicSize, 1e-4f)); }

Vec2 Camera::HalfExtents() const {
    float h = std::max(orthographicSize, 1e-4f);
    // Width follows the aspect ratio: 5.45 * 540 / 960 is about 3.07 units each side.
    return {h * screenSize.x / screenSize.y, h};
}

Affine2 Camera::WorldToScreen() const {
    Vec2 c = GetNode() ? GetNode()->Position().xy() : Vec2{};
    float ppu = PixelsPerUnit();
    // x' = (x - cx) * ppu + w/2, y' = h/2 - (y - cy) * ppu
    return {ppu, 0, 0, -ppu, screenSize.x * 0.5f - c.x * ppu, screenSize.y * 0.5f + c.y * ppu};
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const { return WorldToScreen().Apply(world); }

Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const { return WorldToScreen().Inverse().Apply(screen); }

engine::Rect Camera::VisibleWorldRect() const {
    Vec2 c = GetNode() ? GetNode()->Position().xy() : Vec2{};
    Vec2 h = HalfExtents();
    return {c.x - h.x, c.y - h.y, 2 * h.x, 2 * h.y};
}

}  // namespace engine

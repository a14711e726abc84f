/*
 * Turns a pointer press and release over the same world-space area into a call of its onTap.
 * Pointer down picks the area and holds it in pressed_, moving off it drops the press, and pointer
 * up tests it once more before calling.
 */
#include "engine/render/TapArea.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"

namespace engine {

bool TapArea::ContainsWorldPoint(Vec2 world) const {
    if (!GetNode()) return false;
    // Tested in node space, so the box follows the node's transform. Edges count as inside: a
    // width of 2 accepts p.x from -1 to 1, and so does -2.
    Vec2 p = GetNode()->InverseTransformPoint(world) - offset;
    return std::fabs(p.x) <= std::fabs(size.x) * 0.5f && std::fabs(p.y) <= std::fabs(size.y) * 0.5f;
}

void TapArea::OnEnable() { WorldTapRouter::Get().EnsureRegistered(); }

WorldTapRouter& WorldTapRouter::Get() {
    static WorldTapRouter router;
    router.EnsureRegistered();
    return router;
}

void WorldTapRouter::EnsureRegistered() {
    // Once only: re-adding a handler drops the press it currently owns.
    if (registered_) return;
    // Get() and each OnEnable come through here, so the flag limits them to one AddHandler call.
    registered_ = true;
    Input::AddHandler(this, Input::kWorldPriority);
}

TapArea* WorldTapRouter::AreaAt(Vec2 screen) const {
    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    Vec2 world = cam->ScreenToWorldPoint(screen);
    TapArea* best = nullptr;
    for (TapArea* a : Scene::Current().FindComponents<TapArea>()) {
        if (!a->IsActiveAndEnabled() || !a->ContainsWorldPoint(world)) continue;
        if (!best || a->priority >= best->priority) best = a;  // later (newer) wins ties
    }
    return best;
}

bool WorldTapRouter::OnPointerDown(Vec2 screen) {
    pressed_ = AreaAt(screen);
    // True only when an area was hit.
    return !pressed_.IsNull();
}

void WorldTapRouter::OnPointerMove(Vec2 screen) {
    TapArea* a = pressed_.Get();
    if (!a) return;
    Camera* cam = Camera::Main();
    // Coming back inside does not restore the press, since only pointer down sets it.
    if (!cam || !a->IsActiveAndEnabled() || !a->ContainsWorldPoint(cam->ScreenToWorldPoint(screen))) pressed_ = nullptr;
}

void WorldTapRouter::OnPointerUp(Vec2 screen) {
    TapArea* a = pressed_.Get();
    pressed_ = nullptr;
    if (!a || !a->IsActiveAndEnabled()) return;
    Camera* cam = Camera::Main();
    if (!cam || !a->ContainsWorldPoint(cam->ScreenToWorldPoint(screen))) return;
    // The handler may destroy the area (or load a scene); call a copy.
    if (auto fn = a->onTap) fn();
}

}  // namespace engine

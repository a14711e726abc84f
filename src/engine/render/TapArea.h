#pragma once
// A rectangular tap target on a world node (a floor, a tower). A tap is a press and a release
// on the same area without the pointer leaving it in between; it then calls onTap.
//
// Routing: one handler at Input::kWorldPriority converts the screen point through the main
// camera and picks the topmost area under it (highest `priority`, then the newest). The
// interface handler runs first, so a press over a button never reaches an area behind it.

#include <functional>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class TapArea : public Component {
public:
    TapArea() = default;
    TapArea(Vec2 size_, Vec2 offset_ = {}) : size(size_), offset(offset_) {}

    Vec2 size{1.f, 1.f};  // node-local units
    Vec2 offset{};        // centre relative to the node
    int priority = 0;
    std::function<void()> onTap;

    bool ContainsWorldPoint(Vec2 world) const;
    void OnEnable() override;
};

class WorldTapRouter : public PointerHandler {
public:
    static WorldTapRouter& Get();  // registers itself with Input on first use
    void EnsureRegistered();

    // The topmost enabled area under a screen point, through the main camera.
    TapArea* AreaAt(Vec2 screen) const;

    bool OnPointerDown(Vec2 screen) override;
    void OnPointerMove(Vec2 screen) override;
    void OnPointerUp(Vec2 screen) override;
    void OnPointerCancel() override { pressed_ = nullptr; }

private:
    WorldTapRouter() = default;
    Ref<TapArea> pressed_;
    bool registered_ = false;
};

}  // namespace engine

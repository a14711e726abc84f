#pragma once
// A button on an interface element (usually a UIImage on the same node). While held it shrinks
// to 95 % and darkens; a release over it calls onClick. Disabled (interactable = false) it
// greys out, still takes presses (so the world behind stays untouched) and never clicks.

#include <functional>

#include "engine/Component.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

class UIElement;

class UIButton : public Component, public UIPointerReceiver {
public:
    std::function<void()> onClick;
    // Every press and release on the button, clicking or not.
    std::function<void()> onPointerDown;
    std::function<void()> onPointerUp;
    // Shrink and darken while held (off for veils and panels that only catch presses).
    bool pressedLook = true;

    bool IsInteractable() const { return interactable_; }
    void SetInteractable(bool value);
    bool IsPressed() const { return pressed_; }

    static constexpr float kPressedScale = 0.95f;

    // Interface routing.
    void SetPressed(bool pressed);
    UIElement* Target() const;

    bool TakesPress() const override { return true; }
    void OnUIPointerDown(Vec2 canvas) override;
    void OnUIPointerMove(Vec2 canvas) override;
    void OnUIPointerUp(Vec2 canvas, bool over) override;
    void OnUIPointerCancel() override;
    // What a tap does (also the keyboard's Enter on a selected button).
    void Click();

    void OnEnable() override { RefreshVisual(); }
    void OnDisable() override;

private:
    void RefreshVisual();
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine

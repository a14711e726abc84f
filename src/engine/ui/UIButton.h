#pragma once
// A button on an interface element (usually a UIImage on the same node). While held it shrinks
// to 95 % and darkens; a release over it calls onClick. Disabled (interactable = false) it
// greys out, still takes presses (so the world behind stays untouched) and never clicks.

#include <functional>

#include "engine/Component.h"

namespace engine {

class UIElement;

class UIButton : public Component {
public:
    std::function<void()> onClick;

    bool IsInteractable() const { return interactable_; }
    void SetInteractable(bool value);
    bool IsPressed() const { return pressed_; }

    static constexpr float kPressedScale = 0.95f;

    // Interface routing.
    void SetPressed(bool pressed);
    UIElement* Target() const;

    void OnEnable() override { RefreshVisual(); }
    void OnDisable() override;

private:
    void RefreshVisual();
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine

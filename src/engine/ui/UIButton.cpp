/*
 * Turns routed pointer events into a pressed state and a click. Press, move, release and cancel go
 * through SetPressed, which stores pressed_ and lets RefreshVisual write the look into the
 * UIElement on the same node. pressScale and stateTint are rewritten at every refresh, so other
 * code can't keep its own values there.
 */
#include "engine/ui/UIButton.h"

#include "engine/Node.h"
#include "engine/ui/UIElement.h"

namespace engine {

UIElement* UIButton::Target() const { return GetComponent<UIElement>(); }

void UIButton::SetInteractable(bool value) {
    interactable_ = value;
    if (!value) pressed_ = false;
    RefreshVisual();
}

void UIButton::SetPressed(bool pressed) {
    // A disabled button can't become pressed, so a press on it keeps the grey look.
    pressed_ = pressed && interactable_;
    RefreshVisual();
}

void UIButton::OnUIPointerDown(Vec2) {
    SetPressed(true);
    if (auto fn = onPointerDown) fn();
}

void UIButton::OnUIPointerMove(Vec2 canvas) {
    UIElement* t = Target();
    SetPressed(t && t->HitTest(canvas));
}

void UIButton::OnUIPointerUp(Vec2, bool over) {
    SetPressed(false);
    // The handlers may close the popup that owns the button: they run on copies.
    if (auto fn = onPointerUp) fn();
    // onPointerUp has run by now and may have switched the button off, so its state is asked again
    // before the click.
    if (over && IsActiveAndEnabled()) Click();
}

void UIButton::OnUIPointerCancel() {
    SetPressed(false);
    if (auto fn = onPointerUp) fn();
}

void UIButton::Click() {
    if (!interactable_) return;
    if (auto fn = onClick) fn();
}

void UIButton::OnDisable() {
    pressed_ = false;
    RefreshVisual();
}

void UIButton::RefreshVisual() {
    UIElement* e = Target();
    if (!e) return;
    if (!interactable_) {
        e->pressScale = 1.f;
        e->stateTint = Color(0.62f, 0.62f, 0.66f, 1.f);
    } else if (pressed_ && pressedLook) {
        e->pressScale = kPressedScale;
        e->stateTint = Color(0.8f, 0.8f, 0.8f, 1.f);
    } else {
        e->pressScale = 1.f;
        e->stateTint = Color(1, 1, 1, 1);
    }
}

}  // namespace engine

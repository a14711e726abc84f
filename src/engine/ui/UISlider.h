#pragma once
// A horizontal value slider: a track, its filled part and a round handle, drawn in its rect.
// Press or drag sets the value from the pointer's x; Left/Right step it while it is selected.

#include <functional>

#include "engine/ui/UIElement.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

class UISlider : public UIElement, public UIPointerReceiver, public UIKeyReceiver {
public:
    UISlider() { raycastTarget = true; }

    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    bool interactable = true;
    std::function<void(float)> onValueChanged;

    Color trackColor = Color::Hex(0x2B2140);
    Color fillColor = Color::Hex(0x5CC96B);
    Color handleColor = Color::Hex(0xFFFFFF);
    float trackHeight = 14.f;

    float Value() const { return value_; }
    // Clamped (and rounded with wholeNumbers); onValueChanged runs when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;

    bool TakesPress() const override { return true; }
    bool TakesDrag() const override { return true; }
    void OnUIPointerDown(Vec2 canvas) override;
    void OnUIPointerMove(Vec2 canvas) override { OnUIPointerDown(canvas); }
    void OnUIBeginDrag(Vec2 canvas) override { OnUIPointerDown(canvas); }
    void OnUIDrag(Vec2 canvas, Vec2) override { OnUIPointerDown(canvas); }
    bool OnUIKey(const KeyEvent& key) override;

    void DrawUI(RenderContext& ctx, const Affine2& toCanvas) override;

private:
    float Constrain(float v) const;
    float value_ = 0.f;
};

}  // namespace engine

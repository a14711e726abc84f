#pragma once
// Root of an interface tree. Canvases draw after the world, lowest sortingOrder first, and
// within one canvas in hierarchy order (children over their parent, later siblings on top).

#include "engine/ui/UIElement.h"

namespace engine {

class UICanvas : public UIElement {
public:
    static constexpr float kReferenceWidth = 540.f;
    static constexpr float kReferenceHeight = 960.f;

    int sortingOrder = 0;

    engine::Rect LocalRect() const override { return {0, 0, kReferenceWidth, kReferenceHeight}; }
    Affine2 ToCanvas() const override { return {}; }
    void OnEnable() override;
};

}  // namespace engine

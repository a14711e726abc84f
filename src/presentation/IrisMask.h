#pragma once
// The transition's mask: the screen covered except for a circular hole whose radius is
// `holeRadius` times the node's scale. At scale 0 the whole screen is covered.

#include "engine/ui/UIElement.h"

class IrisMask : public engine::UIElement {
public:
    IrisMask() { raycastTarget = true; }

    float holeRadius = 620.f;  // reference pixels at scale 1: past the corners of the screen
    engine::Color color = engine::Color::Hex(0x140E22);

    void DrawUI(engine::RenderContext& ctx, const engine::Affine2& toCanvas) override;
};

#pragma once
// The paper of a world speech bubble, sized to the whole line its typewriter is writing: the
// bubble grows to the right from its left edge (the node's origin), its tail on the left
// pointing down at the speaker. A line wider than maxWidth is written smaller to fit.
//
// It keeps clear of the speaker's number: with `clearOf` set (the badge's plate), the bubble
// rises so its tail ends above the plate. A bubble that would run off the right of the screen
// slides its paper left, the tail staying over the speaker.

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Drawable.h"

namespace engine {
class TextLabel;
class SpriteRenderer;
}  // namespace engine
class TextInputEffect;

class WorldBubble : public engine::Drawable {
public:
    engine::Ref<engine::TextLabel> label;
    engine::Ref<TextInputEffect> typer;
    engine::Ref<engine::SpriteRenderer> clearOf;
    float height = 0.36f;    // world units
    float minWidth = 1.f;
    float maxWidth = 3.2f;
    float padding = 0.32f;   // left and right together
    float fontSize = 0.15f;  // of the label, before any shrinking

    static constexpr float kTailX = 0.22f;        // the tail's left corner, from the origin
    static constexpr float kTailDepth = 0.85f;    // how far the tip hangs below the middle, in heights
    static constexpr float kClearance = 0.06f;    // between the tip and the plate it clears
    static constexpr float kScreenMargin = 6.f;   // reference pixels kept from the screen's edge

    // Width of the bubble for a measured line (the label's size follows the same rule).
    float WidthFor(float lineWidth) const;
    // The paper and its tail in the node's space, as last drawn.
    engine::Rect LocalBounds() const;

    void LateUpdate() override;
    void Draw(engine::RenderContext& ctx) override;

private:
    float baseY = 0.f;
    bool hasBase = false;
    float drawnWidth = -1.f;  // < 0: not drawn yet (minWidth)
    float shift = 0.f;        // the paper's slide left (≤ 0)
};

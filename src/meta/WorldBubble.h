#pragma once
// The paper of a world speech bubble, sized to the whole line its typewriter is writing: the
// bubble grows to the right from its left edge (the node's origin), its tail on the left
// pointing down at the speaker. A line wider than maxWidth is written smaller to fit.

#include "engine/Object.h"
#include "engine/render/Drawable.h"

namespace engine {
class TextLabel;
}
class TextInputEffect;

class WorldBubble : public engine::Drawable {
public:
    engine::Ref<engine::TextLabel> label;
    engine::Ref<TextInputEffect> typer;
    float height = 0.36f;    // world units
    float minWidth = 1.f;
    float maxWidth = 3.2f;
    float padding = 0.32f;   // left and right together
    float fontSize = 0.15f;  // of the label, before any shrinking

    // Width of the bubble for a measured line (the label's size follows the same rule).
    float WidthFor(float lineWidth) const;
    void Draw(engine::RenderContext& ctx) override;
};

/*
 * Draws one line of text at its node's world transform; a text colour with alpha 0 hides the
 * outline too.
 */
#include "engine/render/TextLabel.h"

#include "engine/Node.h"

namespace engine {

void TextLabel::Draw(RenderContext& ctx) {
    if (text.empty() || color.a <= 0.f) return;
    TextStyle style{color, outlineColor, outlineWidth, bold};
    float px = alignment == TextAlign::Left ? 0.f : alignment == TextAlign::Right ? 1.f : 0.5f;
    ctx.DrawText(text, fontSize, style, GetNode()->LocalToWorld(), {px, 0.5f});
}

}  // namespace engine

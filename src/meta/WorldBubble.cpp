#include "meta/WorldBubble.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/render/TextLabel.h"
#include "meta/TextInputEffect.h"

using engine::Color;
using engine::Shape;

namespace {
const Color kInk = Color::Hex(0x2B2140);
const Color kPaper = Color::Hex(0xFFFDF5);
}  // namespace

float WorldBubble::WidthFor(float lineWidth) const { return std::clamp(lineWidth + padding, minWidth, maxWidth); }

void WorldBubble::Draw(engine::RenderContext& ctx) {
    engine::TextLabel* text = label.Get();
    float width = minWidth;
    if (text && ctx.renderer) {
        TextInputEffect* t = typer.Get();
        const std::string& line = t && !t->Target().empty() ? t->Target() : text->GetText();
        engine::TextStyle style{text->color, text->outlineColor, text->outlineWidth, text->bold};
        float measured = ctx.MeasureText(line, fontSize, style).x;
        width = WidthFor(measured);
        text->fontSize = measured + padding > maxWidth && measured > 0.f ? fontSize * (maxWidth - padding) / measured : fontSize;
    }
    if (text) text->GetNode()->SetLocalPosition({width * 0.5f, 0.f, 0.f});
    const float h = height;
    Shape body = Shape::RoundedRect({width * 0.5f, 0.f}, {width, h}, h * 0.4f, kPaper);
    body.WithOutline(2.f, kInk);
    const float tx = 0.22f;
    Shape tail = Shape::Polygon({{tx, -h * 0.45f}, {tx + 0.14f, -h * 0.45f}, {tx - 0.04f, -h * 0.85f}}, kPaper);
    tail.WithOutline(2.f, kInk);
    Shape patch = Shape::Polygon({{tx - 0.01f, -h * 0.38f}, {tx + 0.15f, -h * 0.38f}, {tx, -h * 0.6f}}, kPaper);
    engine::Affine2 m = GetNode()->LocalToWorld();
    for (const Shape* s : {&tail, &body, &patch}) ctx.DrawShape(*s, m);
}

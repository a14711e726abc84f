/*
 * Keeps a speech bubble's paper, tail and label fitted to the line and the screen. LateUpdate sets
 * the node's height above the plate named by clearOf; Draw then measures the line, picks width and
 * letter size, slides the paper and paints it. Draw leaves the width and slide in drawnWidth and
 * shift, from which LocalBounds answers, so the bounds describe the last drawing.
 */
#include "meta/WorldBubble.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "meta/TextInputEffect.h"

using engine::Color;
using engine::Shape;

namespace {
const Color kInk = Color::Hex(0x2B2140);
const Color kPaper = Color::Hex(0xFFFDF5);
}  // namespace

float WorldBubble::WidthFor(float lineWidth) const { return std::clamp(lineWidth + padding, minWidth, maxWidth); }

engine::Rect WorldBubble::LocalBounds() const {
    const float width = drawnWidth < 0.f ? minWidth : drawnWidth;
    const float top = height * 0.5f, bottom = -height * kTailDepth;
    // The tail spans 0.18 to 0.36 from the origin, and the bounds include it even when the paper
    // has slid away.
    const float left = std::min(shift, kTailX - 0.04f), right = std::max(shift + width, kTailX + 0.14f);
    return {left, bottom, right - left, top - bottom};
}

void WorldBubble::LateUpdate() {
    engine::Node* n = GetNode();
    engine::Node* parent = n ? n->GetParent() : nullptr;
    if (!parent) return;
    // The resting height is read once, since the code below overwrites the node's y; reading it
    // again would take a lifted height as the base and the bubble could not come back down.
    if (!hasBase) {
        baseY = n->LocalPosition().y;
        hasBase = true;
    }
    float y = baseY;
    engine::SpriteRenderer* plate = clearOf.Get();
    if (plate && plate->IsActiveAndEnabled() && !plate->shapes.empty()) {
        engine::Rect b = plate->LocalBounds();
        engine::Rect w = engine::TransformedBounds(plate->GetNode()->LocalToWorld(), {b.x, b.y}, {b.x + b.w, b.y + b.h});
        const float top = parent->InverseTransformPoint({w.x + w.w * 0.5f, w.y + w.h}).y;
        // A plate top at 0.5 gives 0.5 + 0.06 + 0.306 = 0.866 at scale 1. Smaller scales count as
        // 1, and the bubble never drops below its base.
        y = std::max(baseY, top + kClearance + height * kTailDepth * std::max(n->LocalScale().y, 1.f));
    }
    engine::Vec3 p = n->LocalPosition();
    if (p.y != y) n->SetLocalPosition({p.x, y, p.z});
}

void WorldBubble::Draw(engine::RenderContext& ctx) {
    engine::TextLabel* text = label.Get();
    float width = minWidth;
    if (text && ctx.renderer) {
        TextInputEffect* t = typer.Get();
        // The whole target is measured, not the letters typed so far, so the paper has its final
        // width from the first letter.
        const std::string& line = t && !t->Target().empty() ? t->Target() : text->GetText();
        engine::TextStyle style{text->color, text->outlineColor, text->outlineWidth, text->bold};
        float measured = ctx.MeasureText(line, fontSize, style).x;
        width = WidthFor(measured);
        text->fontSize = measured + padding > maxWidth && measured > 0.f ? fontSize * (maxWidth - padding) / measured : fontSize;
    }
    drawnWidth = width;
    const engine::Affine2 m = GetNode()->LocalToWorld();
    // Slide the paper left when its right end would leave the screen; the tail stays put.
    shift = 0.f;
    if (engine::Camera* cam = engine::Camera::Main()) {
        const engine::Affine2 toScreen = cam->WorldToScreen() * m;
        const float right = toScreen.Apply({width, 0.f}).x, origin = toScreen.Apply({0.f, 0.f}).x;
        const float perUnit = width > 0.f ? (right - origin) / width : 0.f;
        const float limit = cam->screenSize.x - kScreenMargin;
        // An overrun of 50 pixels at 100 pixels a unit slides the paper by -0.5. The lower bound
        // keeps its right end at 0.46 or beyond, past the tail's right corner at 0.36.
        if (perUnit > 0.f && right > limit) shift = std::max(-(right - limit) / perUnit, kTailX + 0.24f - width);
        shift = std::min(shift, 0.f);
    }
    if (text) text->GetNode()->SetLocalPosition({shift + width * 0.5f, 0.f, 0.f});
    const float h = height;
    Shape body = Shape::RoundedRect({shift + width * 0.5f, 0.f}, {width, h}, h * 0.4f, kPaper);
    body.WithOutline(2.f, kInk);
    const float tx = kTailX;
    Shape tail = Shape::Polygon({{tx, -h * 0.45f}, {tx + 0.14f, -h * 0.45f}, {tx - 0.04f, -h * kTailDepth}}, kPaper);
    tail.WithOutline(2.f, kInk);
    Shape patch = Shape::Polygon({{tx - 0.01f, -h * 0.38f}, {tx + 0.15f, -h * 0.38f}, {tx, -h * 0.6f}}, kPaper);
    // Order matters: the body covers the tail's upper outline, then the unoutlined patch covers
    // the body's lower outline where the two join.
    for (const Shape* s : {&tail, &body, &patch}) ctx.DrawShape(*s, m);
}

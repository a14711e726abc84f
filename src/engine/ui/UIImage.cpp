/*
 * Draws a panel in element space in up to three layers: the shadow first, so that the face covers
 * it, then the face, then the icon shapes.
 */
#include "engine/ui/UIImage.h"

namespace engine {

void UIImage::DrawUI(RenderContext& ctx, const Affine2& toCanvas) {
    engine::Rect r = LocalRect();
    Vec2 center{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    Shape face;
    face.kind = kind;
    face.offset = center;
    face.size = {r.w, r.h};
    face.cornerRadius = cornerRadius;
    face.fill = color;
    face.gradientBottom = gradientBottom;
    face.outlineWidth = outlineWidth;
    face.outlineColor = outlineColor;
    if (shadowBlur > 0.f && shadowColor.a > 0.f) {
        Shape shadow = face;
        shadow.offset = center + shadowOffset;
        shadow.fill = shadowColor;
        // The shadow starts as a copy of the face; gradient and outline are removed to leave a
        // flat shadowColor silhouette.
        shadow.gradientBottom.reset();
        shadow.outlineWidth = 0;
        shadow.feather = shadowBlur;
        ctx.DrawShape(shadow, toCanvas);
    }
    ctx.DrawShape(face, toCanvas);
    if (!icon.empty()) {
        // With pivot (0,0) and size 200 by 100, an icon shape at (0,0) lands on (100, 50).
        Affine2 m = toCanvas * Affine2::TRS(center, 0, {1, 1});
        for (const Shape& s : icon) ctx.DrawShape(s, m);
    }
}

}  // namespace engine

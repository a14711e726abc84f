#include "presentation/IrisMask.h"

#include <cmath>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/ui/UICanvas.h"

void IrisMask::DrawUI(engine::RenderContext& ctx, const engine::Affine2& toCanvas) {
    const engine::Affine2 toPixels = ctx.view * toCanvas;
    // toCanvas carries the node's scale, so the hole grows with it.
    float radiusPixels = holeRadius * engine::DrawList::PixelScale(toPixels);
    if (radiusPixels < 1.f) {
        ctx.list.AddRect({engine::UICanvas::kReferenceWidth / 2, engine::UICanvas::kReferenceHeight / 2},
                         {engine::UICanvas::kReferenceWidth * 2, engine::UICanvas::kReferenceHeight * 2}, ctx.view,
                         color);
        return;
    }
    // The hole's rim, thickened outwards far past the screen's edges.
    std::vector<engine::Vec2> path;
    engine::DrawList::EllipsePath(path, {0.f, 0.f}, {holeRadius, holeRadius},
                                  engine::DrawList::PixelScale(toPixels) * ctx.list.OutputScale());
    constexpr float kBand = 2400.f;
    ctx.list.AddOutline(path, toPixels, kBand, color, kBand / 2.f);
}

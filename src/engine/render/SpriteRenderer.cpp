/*
 * Tessellates a sprite's shapes into the frame's draw list, caching the geometry when nothing has
 * changed. A changed frame draws straight into the list, the first unchanged one fills the cache,
 * and later ones reuse it.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <utility>

#include "engine/Node.h"

namespace engine {

void SpriteRenderer::Draw(RenderContext& ctx) {
    if (color.a <= 0.f || shapes.empty()) return;
    Affine2 m = GetNode()->LocalToWorld();
    if (flipX || flipY) m = m * Affine2::TRS({}, 0, {flipX ? -1.f : 1.f, flipY ? -1.f : 1.f});
    const Affine2 toPixels = ctx.view * m;
    const Color tint = color * ctx.tint;
    const Key key{{toPixels.a, toPixels.b, toPixels.c, toPixels.d, toPixels.tx, toPixels.ty}, tint, ctx.yUp};
    const bool same = lastSeen_ && key == lastKey_ && cache_.SameCull(ctx.list) && shapes == lastShapes_;
    if (!same) {
        // Only marks the cache stale; the next identical frame rebuilds it.
        cached_ = false;
        lastSeen_ = true;
        lastKey_ = key;
        if (shapes != lastShapes_) lastShapes_ = shapes;
        cache_.CopyCull(ctx.list);
        for (const Shape& s : shapes) AddShape(ctx.list, s, toPixels, tint, ctx.yUp);
        return;
    }
    if (!cached_) {
        cache_.Clear();
        for (const Shape& s : shapes) AddShape(cache_, s, toPixels, tint, ctx.yUp);
        cached_ = true;
        // The new version keeps a picture drawn from the older geometry from being composited for
        // this one.
        ++version_;
        if (!picture_) picture_ = std::make_shared<DrawList::CachedPicture>();
    }
    ctx.list.AppendPicture(cache_, picture_, version_);
}

engine::Rect SpriteRenderer::LocalBounds() const {
    if (shapes.empty()) return {};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Shape& s : shapes) {
        engine::Rect b = s.Bounds();
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w);
        y1 = std::max(y1, b.y + b.h);
    }
    // Mirroring negates and swaps the edges, keeping x0 <= x1: 1..3 becomes -3..-1, as exchange
    // returns the old x1 while storing -x0.
    if (flipX) x0 = -std::exchange(x1, -x0);
    if (flipY) y0 = -std::exchange(y1, -y0);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine

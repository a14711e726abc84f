// Lines of text drawn by our own fill (raster::DrawImages). They used to be textures drawn by
// SDL's software renderer; they are placed, blended and rounded as it drew them, so a line at
// its own size looks exactly as before and only scaled lines are filtered our way.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/SoftwareRaster.h"

namespace engine::raster {

namespace {

constexpr float kMaxCoord = 1 << 20;  // quads reaching beyond this are garbage, not text

// The tint of a quad as per-channel factors; plain when it changes nothing.
struct Tint {
    uint32_t r = 255, g = 255, b = 255, a = 255;
    bool Plain() const { return (r & g & b & a) == 255; }
};

// `src` (straight alpha) over `dst` with no tint: rgb·a/256 + dst·(255−a)/256, each product
// rounded down, alpha likewise with rgb 255; transparent keeps and opaque copies.
[[gnu::always_inline]] inline uint32_t OverPlain(uint32_t dst, uint32_t src) {
    const uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    const uint32_t inv = 255 - a;
    auto ch = [&](int shift) {
        return (((src >> shift) & 255u) * a >> 8) + (((dst >> shift) & 255u) * inv >> 8);
    };
    const uint32_t alpha = (255u * a >> 8) + ((dst >> 24) * inv >> 8);
    return alpha << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// Tinted: source channels and alpha scaled by the tint (÷255, rounded down), the colour then
// weighted by that alpha, and dst·(255−a)/255 added, every division rounded down.
[[gnu::always_inline]] inline uint32_t OverTinted(uint32_t dst, uint32_t src, const Tint& k) {
    uint32_t a = src >> 24;
    if (k.a != 255) a = a * k.a / 255;
    const uint32_t inv = 255 - a;
    auto ch = [&](int shift, uint32_t m) {
        uint32_t s = (src >> shift) & 255u;
        if (m != 255) s = s * m / 255;
        if (a != 255) s = s * a / 255;
        return s + inv * ((dst >> shift) & 255u) / 255;
    };
    const uint32_t alpha = a + inv * (dst >> 24) / 255;
    return alpha << 24 | ch(16, k.r) << 16 | ch(8, k.g) << 8 | ch(0, k.b);
}

// The target's writable pixels: clip, band and the buffer itself.
struct Window {
    int x0, y0, x1, y1;
};

Window Writable(const Target& t) {
    return {std::max({t.originX, t.clipX0, t.bandX0}), std::max({t.originY, t.clipY0, t.bandY0}),
            std::min({t.originX + t.width, t.clipX1, t.bandX1}), std::min({t.originY + t.height, t.clipY1, t.bandY1})};
}

template <typename Blend>
void Axis(const Target& t, const Window& w, const TextImage& image, int dx, int dy, int dw, int dh, Blend blend) {
    const int x0 = std::max(w.x0, dx), x1 = std::min(w.x1, dx + dw);
    const int y0 = std::max(w.y0, dy), y1 = std::min(w.y1, dy + dh);
    if (x0 >= x1 || y0 >= y1) return;
    if (dw == image.width && dh == image.height) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* src = image.pixels.data() + size_t(y - dy) * size_t(image.width) + (x0 - dx);
            uint32_t* dst = t.pixels + int64_t(y - t.originY) * t.pitch + (x0 - t.originX);
            for (int x = x0; x < x1; ++x, ++dst, ++src) *dst = blend(*dst, *src);
        }
        return;
    }
    // Scaled: each pixel centre sampled bilinearly between the four texels around it (edges
    // clamped), straight alpha, 8 bits of weight per axis.
    const double sx = double(image.width) / dw, sy = double(image.height) / dh;
    for (int y = y0; y < y1; ++y) {
        const double fy = std::clamp((y - dy + 0.5) * sy - 0.5, 0.0, double(image.height - 1));
        const int ty = int(fy), ty1 = std::min(ty + 1, image.height - 1);
        const uint32_t wy = uint32_t((fy - ty) * 256.0 + 0.5);
        const uint32_t* row0 = image.pixels.data() + size_t(ty) * size_t(image.width);
        const uint32_t* row1 = image.pixels.data() + size_t(ty1) * size_t(image.width);
        uint32_t* dst = t.pixels + int64_t(y - t.originY) * t.pitch + (x0 - t.originX);
        for (int x = x0; x < x1; ++x) {
            const double fx = std::clamp((x - dx + 0.5) * sx - 0.5, 0.0, double(image.width - 1));
            const int tx = int(fx), tx1 = std::min(tx + 1, image.width - 1);
            const uint32_t wx = uint32_t((fx - tx) * 256.0 + 0.5);
            const uint32_t p00 = row0[tx], p01 = row0[tx1], p10 = row1[tx], p11 = row1[tx1];
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [&](uint32_t p) { return (p >> shift) & 255u; };
                const uint32_t top = c(p00) * (256 - wx) + c(p01) * wx;
                const uint32_t bottom = c(p10) * (256 - wx) + c(p11) * wx;
                out |= ((top * (256 - wy) + bottom * wy + (1u << 15)) >> 16) << shift;
            }
            *dst = blend(*dst, out);
            ++dst;
        }
    }
}

// Any other quad (turned, mirrored, sheared): every pixel whose centre falls in it takes the
// texel under that centre.
template <typename Blend>
void Mapped(const Target& t, const Window& w, const TextImage& image, const DrawList::Vertex* c[4], Blend blend) {
    const double ox = c[0]->x, oy = c[0]->y;
    const double ax = (c[1]->x - ox) / image.width, ay = (c[1]->y - oy) / image.width;   // one texel along u
    const double bx = (c[3]->x - ox) / image.height, by = (c[3]->y - oy) / image.height;  // one texel along v
    const double det = ax * by - ay * bx;
    if (!(std::fabs(det) > 1e-12)) return;
    float minX = c[0]->x, maxX = minX, minY = c[0]->y, maxY = minY;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, c[k]->x), maxX = std::max(maxX, c[k]->x);
        minY = std::min(minY, c[k]->y), maxY = std::max(maxY, c[k]->y);
    }
    const int x0 = std::max(w.x0, int(std::floor(minX))), x1 = std::min(w.x1, int(std::ceil(maxX)));
    const int y0 = std::max(w.y0, int(std::floor(minY))), y1 = std::min(w.y1, int(std::ceil(maxY)));
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = t.pixels + int64_t(y - t.originY) * t.pitch - t.originX;
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5 - ox, py = y + 0.5 - oy;
            const double u = (px * by - py * bx) / det, v = (py * ax - px * ay) / det;
            if (!(u >= 0 && v >= 0 && u < image.width && v < image.height)) continue;
            row[x] = blend(row[x], image.pixels[size_t(v) * size_t(image.width) + size_t(u)]);
        }
    }
}

template <typename Blend>
void Quad(const Target& t, const Window& w, const TextImage& image, const DrawList::Vertex* c[4], Blend blend) {
    const bool upright = c[0]->y == c[1]->y && c[3]->y == c[2]->y && c[0]->x == c[3]->x && c[1]->x == c[2]->x &&
                         c[1]->x > c[0]->x && c[3]->y > c[0]->y;
    if (!upright) {
        Mapped(t, w, image, c, blend);
        return;
    }
    // Where SDL put such a quad: its corner and size each cut to whole pixels towards zero.
    Axis(t, w, image, int(c[0]->x), int(c[0]->y), int(c[1]->x - c[0]->x), int(c[3]->y - c[0]->y), blend);
}

}  // namespace

void DrawImages(const Target& target, const DrawList& list, size_t first, size_t count, const TextImage& image) {
    if (!target.pixels || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return;
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    if (first > indices.size() || count > indices.size() - first) return;
    const Window w = Writable(target);
    if (w.x0 >= w.x1 || w.y0 >= w.y1) return;
    // Each quad is the two triangles (tl, tr, br) and (tl, br, bl).
    for (size_t i = first; i + 6 <= first + count; i += 6) {
        const int at[4] = {indices[i], indices[i + 1], indices[i + 2], indices[i + 5]};
        const DrawList::Vertex* c[4];
        bool sane = true;
        for (int k = 0; k < 4; ++k) {
            sane = sane && at[k] >= 0 && size_t(at[k]) < vertices.size();
            if (!sane) break;
            c[k] = &vertices[size_t(at[k])];
            sane = std::fabs(c[k]->x) < kMaxCoord && std::fabs(c[k]->y) < kMaxCoord;
        }
        if (!sane) continue;
        const Tint tint{c[0]->r, c[0]->g, c[0]->b, c[0]->a};
        if (tint.a == 0) continue;
        if (tint.Plain())
            Quad(target, w, image, c, OverPlain);
        else
            Quad(target, w, image, c, [&](uint32_t d, uint32_t s) { return OverTinted(d, s, tint); });
    }
}

}  // namespace engine::raster

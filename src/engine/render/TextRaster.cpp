// Lines of text drawn by our own fill (raster::DrawImages). They used to be textures drawn by
// SDL's software renderer; they are placed, blended and rounded as it drew them, so a line at
// its own size looks exactly as before and only scaled lines are filtered our way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/render/SoftwareRaster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

struct PlainBlend {
    uint32_t operator()(uint32_t dst, uint32_t src) const { return OverPlain(dst, src); }
};

// A row of an untinted line at its own size, as OverPlain blends each pixel.
void RowPlain(uint32_t* dst, const uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: products of 8-bit values fit 16-bit lanes, so `>> 8` of each is
    // exactly the scalar one; transparent pixels keep dst and opaque ones copy src.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    for (; i + 4 <= n; i += 4) {
        const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a = _mm_srli_epi32(s4, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i opaque = _mm_cmpeq_epi32(a, full);
        auto half = [&](__m128i s16, __m128i d16) {
            const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i inv16 = _mm_sub_epi16(_mm_set1_epi16(255), a16);
            s16 = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(alphaLane, _mm_set1_epi16(255)), s16), alphaLane);
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, a16), 8), _mm_srli_epi16(_mm_mullo_epi16(d16, inv16), 8));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s4, zero), _mm_unpacklo_epi8(d4, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s4, zero), _mm_unpackhi_epi8(d4, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        out = _mm_or_si128(_mm_andnot_si128(opaque, out), _mm_and_si128(opaque, s4));
        out = _mm_or_si128(_mm_andnot_si128(clear, out), _mm_and_si128(clear, d4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i) dst[i] = OverPlain(dst[i], src[i]);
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
            if constexpr (std::is_same_v<Blend, PlainBlend>)
                RowPlain(dst, src, x1 - x0);
            else
                for (int x = x0; x < x1; ++x, ++dst, ++src) *dst = blend(*dst, *src);
        }
        return;
    }
    // Scaled: each pixel centre sampled bilinearly between the four texels around it (edges
    // clamped), straight alpha, 8 bits of weight per axis. Columns are worked out once a quad.
    struct Tap {
        int at, next;
        uint32_t weight;
    };
    auto tap = [](int i, int d, double step, int size) {
        const double f = std::clamp((i - d + 0.5) * step - 0.5, 0.0, double(size - 1));
        const int at = int(f);
        return Tap{at, std::min(at + 1, size - 1), uint32_t((f - at) * 256.0 + 0.5)};
    };
    thread_local std::vector<Tap> columns;
    columns.clear();
    const double sx = double(image.width) / dw, sy = double(image.height) / dh;
    for (int x = x0; x < x1; ++x) columns.push_back(tap(x, dx, sx, image.width));
    for (int y = y0; y < y1; ++y) {
        const Tap r = tap(y, dy, sy, image.height);
        const uint32_t* row0 = image.pixels.data() + size_t(r.at) * size_t(image.width);
        const uint32_t* row1 = image.pixels.data() + size_t(r.next) * size_t(image.width);
        uint32_t* dst = t.pixels + int64_t(y - t.originY) * t.pitch + (x0 - t.originX);
        for (const Tap& c : columns) {
            const uint32_t p00 = row0[c.at], p01 = row0[c.next], p10 = row1[c.at], p11 = row1[c.next];
            if (((p00 | p01 | p10 | p11) >> 24) == 0) {  // clear all round: nothing to blend
                ++dst;
                continue;
            }
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                auto ch = [&](uint32_t p) { return (p >> shift) & 255u; };
                const uint32_t top = ch(p00) * (256 - c.weight) + ch(p01) * c.weight;
                const uint32_t bottom = ch(p10) * (256 - c.weight) + ch(p11) * c.weight;
                out |= ((top * (256 - r.weight) + bottom * r.weight + (1u << 15)) >> 16) << shift;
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
            Quad(target, w, image, c, PlainBlend{});
        else
            Quad(target, w, image, c, [&](uint32_t d, uint32_t s) { return OverTinted(d, s, tint); });
    }
}

}  // namespace engine::raster

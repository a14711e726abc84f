#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine::raster {

namespace {

using Vertex = DrawList::Vertex;

constexpr int64_t kSub = 16;          // sub-pixel steps per pixel (vertex positions are snapped to them)
constexpr float kMaxCoord = 1 << 20;  // triangles reaching beyond this are garbage, not geometry

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }  // b > 0

// Rounding without a libm call (lround is not inlined and shows up in profiles).
inline int64_t Round(double x) { return int64_t(x < 0 ? x - 0.5 : x + 0.5); }

uint32_t ColorOf(const Vertex& v) {
    uint32_t c;
    std::memcpy(&c, &v.r, 4);
    return c;
}

// dst·(255−a) + src·a per 8-bit lane, rounded; `srcRB`/`srcAG` are the source's red-blue and
// alpha-green lanes already multiplied by a (source alpha lane 255, so the result's alpha is
// a + dst·(1−a)).
inline uint32_t Blend(uint32_t dst, uint32_t srcRB, uint32_t srcAG, uint32_t a) {
    const uint32_t inv = 255 - a;
    uint32_t rb = srcRB + (dst & 0x00FF00FFu) * inv + 0x00800080u;
    uint32_t ag = srcAG + ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

struct Edge {
    int64_t stepX;  // change per pixel to the right
    int64_t stepY;  // change per row down
    int64_t at00;   // value at the centre of pixel (0, 0)
    int64_t bias;   // 0 if samples exactly on the edge are inside, −1 if not
};

// Positive on the inside of edge p→q for a triangle wound with positive area.
Edge MakeEdge(int64_t px, int64_t py, int64_t qx, int64_t qy) {
    const int64_t dx = qx - px, dy = qy - py;
    Edge e;
    e.stepX = -dy * kSub;
    e.stepY = dx * kSub;
    const int64_t sx = kSub / 2, sy = kSub / 2;
    e.at00 = dx * (sy - py) - dy * (sx - px);
    // Either direction of a shared edge claims its samples, never both.
    e.bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;
    return e;
}

void Triangle(const Target& t, const Vertex* va, const Vertex* vb, const Vertex* vc) {
    if (va->a == 0 && vb->a == 0 && vc->a == 0) return;
    const float minX = std::min({va->x, vb->x, vc->x}), maxX = std::max({va->x, vb->x, vc->x});
    const float minY = std::min({va->y, vb->y, vc->y}), maxY = std::max({va->y, vb->y, vc->y});
    // Written so NaN fails too.
    if (!(maxX > 0.f && minX < float(t.width) && maxY > 0.f && minY < float(t.height))) return;
    if (!(minX > -kMaxCoord && maxX < kMaxCoord && minY > -kMaxCoord && maxY < kMaxCoord)) return;

    int64_t ax = Round(double(va->x) * kSub), ay = Round(double(va->y) * kSub);
    int64_t bx = Round(double(vb->x) * kSub), by = Round(double(vb->y) * kSub);
    int64_t cx = Round(double(vc->x) * kSub), cy = Round(double(vc->y) * kSub);
    int64_t area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    if (area == 0) return;
    if (area < 0) {
        std::swap(vb, vc);
        std::swap(bx, cx);
        std::swap(by, cy);
        area = -area;
    }
    const int64_t half = kSub / 2;
    const int64_t x0 = std::max<int64_t>(0, CeilDiv(std::min({ax, bx, cx}) - half, kSub));
    const int64_t x1 = std::min<int64_t>(t.width - 1, FloorDiv(std::max({ax, bx, cx}) - half, kSub));
    const int64_t y0 = std::max<int64_t>(0, CeilDiv(std::min({ay, by, cy}) - half, kSub));
    const int64_t y1 = std::min<int64_t>(t.height - 1, FloorDiv(std::max({ay, by, cy}) - half, kSub));
    if (x0 > x1 || y0 > y1) return;

    const Edge e[3] = {MakeEdge(bx, by, cx, cy), MakeEdge(cx, cy, ax, ay), MakeEdge(ax, ay, bx, by)};

    // Colour planes: value = Σ edge_k · colour_k / area, in 16.16 fixed point.
    const uint32_t ca = ColorOf(*va), cb = ColorOf(*vb), cc = ColorOf(*vc);
    const bool flat = ca == cb && cb == cc;
    const bool alphaOnly = !flat && (ca & 0x00FFFFFFu) == (cb & 0x00FFFFFFu) && (cb & 0x00FFFFFFu) == (cc & 0x00FFFFFFu);
    const double inv = 65536.0 / double(area);
    auto channel = [](const Vertex* v, int k) { return double((&v->r)[k]); };
    double gradX[4] = {}, gradY[4] = {}, base[4] = {};
    const int firstChannel = alphaOnly ? 3 : 0;
    if (!flat) {
        for (int k = firstChannel; k < 4; ++k) {
            const double c0 = channel(va, k), c1 = channel(vb, k), c2 = channel(vc, k);
            gradX[k] = (double(e[0].stepX) * c0 + double(e[1].stepX) * c1 + double(e[2].stepX) * c2) * inv;
            gradY[k] = (double(e[0].stepY) * c0 + double(e[1].stepY) * c1 + double(e[2].stepY) * c2) * inv;
            base[k] = (double(e[0].at00) * c0 + double(e[1].at00) * c1 + double(e[2].at00) * c2) * inv;
        }
    }
    const uint32_t r = va->r, g = va->g, b = va->b;
    const uint32_t unitRB = (r << 16) | b, unitAG = 0x00FF0000u | g;
    const uint32_t flatA = va->a;
    const uint32_t flatOpaque = 0xFF000000u | (r << 16) | (g << 8) | b;

    // Narrow triangles (most of them: rims are slivers) find their spans by stepping the edge
    // functions pixel by pixel; wide ones solve for the crossings.
    const bool narrow = x1 - x0 < 16;
    double invStep[3] = {};
    if (!narrow)
        for (int k = 0; k < 3; ++k) invStep[k] = e[k].stepX != 0 ? 1.0 / double(e[k].stepX) : 0.0;
    int64_t rowW[3];
    for (int k = 0; k < 3; ++k) rowW[k] = e[k].at00 + e[k].bias + e[k].stepX * x0 + e[k].stepY * y0;
    for (int64_t j = y0; j <= y1; ++j) {
        int64_t lo = x0, hi = x1;
        if (narrow) {
            int64_t w0 = rowW[0], w1 = rowW[1], w2 = rowW[2];
            for (int k = 0; k < 3; ++k) rowW[k] += e[k].stepY;
            int64_t i = x0;
            while (i <= x1 && (w0 | w1 | w2) < 0) {
                ++i;
                w0 += e[0].stepX, w1 += e[1].stepX, w2 += e[2].stepX;
            }
            if (i > x1) continue;
            lo = i;
            for (++i; i <= x1; ++i) {
                w0 += e[0].stepX, w1 += e[1].stepX, w2 += e[2].stepX;
                if ((w0 | w1 | w2) < 0) break;
            }
            hi = i - 1;
        } else {
            for (int k = 0; k < 3; ++k) {
                const Edge& ed = e[k];
                const int64_t v = ed.at00 + ed.stepY * j + ed.bias;  // at i = 0; inside where v + stepX·i >= 0
                if (ed.stepX == 0) {
                    if (v < 0) lo = hi + 1;
                    continue;
                }
                // The crossing from a floating-point estimate, settled exactly on the integers.
                const double guess = double(-v) * invStep[k];
                int64_t i = int64_t(guess) - (guess < 0 ? 1 : 0);
                if (ed.stepX > 0) {  // first inside pixel
                    while (v + ed.stepX * i < 0) ++i;
                    while (v + ed.stepX * (i - 1) >= 0) --i;
                    lo = std::max(lo, i);
                } else {  // last inside pixel
                    while (v + ed.stepX * i < 0) --i;
                    while (v + ed.stepX * (i + 1) >= 0) ++i;
                    hi = std::min(hi, i);
                }
            }
        }
        if (lo > hi) continue;
        uint32_t* row = t.pixels + j * t.pitch;
        uint32_t* p = row + lo;
        const int64_t count = hi - lo + 1;
        if (flat) {
            if (flatA == 255) {
                std::fill_n(p, count, flatOpaque);
            } else if (flatA > 0) {
                const uint32_t srb = unitRB * flatA, sag = unitAG * flatA;
                for (int64_t i = 0; i < count; ++i) p[i] = Blend(p[i], srb, sag, flatA);
            }
            continue;
        }
        int32_t acc[4], step[4];
        for (int k = firstChannel; k < 4; ++k) {
            acc[k] = int32_t(Round(base[k] + gradY[k] * double(j) + gradX[k] * double(lo)));
            step[k] = int32_t(Round(gradX[k]));
        }
        if (alphaOnly) {
            for (int64_t i = 0; i < count; ++i, acc[3] += step[3]) {
                const uint32_t a = uint32_t(std::clamp(acc[3] >> 16, 0, 255));
                if (a == 0) continue;
                p[i] = a == 255 ? flatOpaque : Blend(p[i], unitRB * a, unitAG * a, a);
            }
            continue;
        }
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t a = uint32_t(std::clamp(acc[3] >> 16, 0, 255));
            if (a != 0) {
                const uint32_t pr = uint32_t(std::clamp(acc[0] >> 16, 0, 255));
                const uint32_t pg = uint32_t(std::clamp(acc[1] >> 16, 0, 255));
                const uint32_t pb = uint32_t(std::clamp(acc[2] >> 16, 0, 255));
                if (a == 255) p[i] = 0xFF000000u | (pr << 16) | (pg << 8) | pb;
                else p[i] = Blend(p[i], ((pr << 16) | pb) * a, (0x00FF0000u | pg) * a, a);
            }
            for (int k = 0; k < 4; ++k) acc[k] += step[k];
        }
    }
}

}  // namespace

void FillTriangles(const Target& target, const Vertex* vertices, size_t vertexCount, const int* indices,
                   size_t indexCount) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || size_t(ia) >= vertexCount || size_t(ib) >= vertexCount ||
            size_t(ic) >= vertexCount)
            continue;
        Triangle(target, vertices + ia, vertices + ib, vertices + ic);
    }
}

}  // namespace engine::raster

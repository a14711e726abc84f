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
inline int64_t Round(double x) { return int64_t(x + std::copysign(0.5, x)); }  // halves away from 0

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

// floor(V/d) and its remainder for V stepping by `step` per row (d > 0), exact.
struct DdaEdge {
    int64_t q, r, d, qStep, rStep;

    static DdaEdge Start(int64_t v, int64_t step, int64_t d) {
        DdaEdge w;
        w.d = d;
        w.q = FloorDivEstimate(v, d, w.r);
        w.qStep = FloorDivEstimate(step, d, w.rStep);
        return w;
    }
    static DdaEdge Unset() { return {0, 0, 0, 0, 0}; }
    // A walker whose bound never binds as a right edge.
    static DdaEdge Never() { return {int64_t(1) << 40, 0, 1, 0, 0}; }
    // A floating-point quotient settled exactly: fewer cycles than a 64-bit integer division.
    static int64_t FloorDivEstimate(int64_t v, int64_t d, int64_t& rem) {
        int64_t q = int64_t(double(v) / double(d));  // truncated: the loops below finish the floor
        rem = v - q * d;
        while (rem < 0) rem += d, --q;
        while (rem >= d) rem -= d, ++q;
        return q;
    }
    int64_t Low() const { return -q; }  // first inside pixel for a left edge
    int64_t High() const { return q; }  // last inside pixel for a right edge
    void Next() {
        r += rStep;
        const int64_t carry = int64_t(r >= d);
        q += qStep + carry;
        r -= d & -carry;
    }
};

// The rows of one triangle: its edge walkers and clipped bounds.
struct Spans {
    DdaEdge left, right, extra;
    bool extraIsLeft;
    int64_t x0, x1, y0, y1;
};

// Colour of one triangle: 16.16 planes stepped from (x0, y0) of its Spans.
struct Paint {
    int64_t planeX[4], planeY[4], at[4];
    uint32_t opaque, unitRB, unitAG, alpha;
};

enum class Mode { Opaque, Flat, AlphaRamp, Gradient };

inline uint32_t Channel16(int64_t v) { return uint32_t(std::clamp<int64_t>(v >> 16, 0, 255)); }

template <Mode M>
void FillRows(const Target& t, Spans s, const Paint& c) {
    uint32_t* row = t.pixels + s.y0 * t.pitch;
    const uint32_t flatRB = c.unitRB * c.alpha, flatAG = c.unitAG * c.alpha;
    for (int64_t j = s.y0; j <= s.y1; ++j, row += t.pitch) {
        int64_t lo = std::max(s.x0, s.left.Low()), hi = std::min(s.x1, s.right.High());
        if (s.extraIsLeft) lo = std::max(lo, s.extra.Low());
        else hi = std::min(hi, s.extra.High());
        s.left.Next();
        s.right.Next();
        s.extra.Next();
        if (lo > hi) continue;
        uint32_t* p = row + lo;
        const int64_t count = hi - lo + 1;
        if constexpr (M == Mode::Opaque) {
            std::fill_n(p, count, c.opaque);
        } else if constexpr (M == Mode::Flat) {
            for (int64_t i = 0; i < count; ++i) p[i] = Blend(p[i], flatRB, flatAG, c.alpha);
        } else if constexpr (M == Mode::AlphaRamp) {
            int64_t acc = c.at[3] + c.planeY[3] * (j - s.y0) + c.planeX[3] * (lo - s.x0);
            for (int64_t i = 0; i < count; ++i, acc += c.planeX[3]) {
                const uint32_t a = Channel16(acc);
                if (a == 0) continue;
                p[i] = a == 255 ? c.opaque : Blend(p[i], c.unitRB * a, c.unitAG * a, a);
            }
        } else {
            int64_t acc[4];
            for (int k = 0; k < 4; ++k) acc[k] = c.at[k] + c.planeY[k] * (j - s.y0) + c.planeX[k] * (lo - s.x0);
            for (int64_t i = 0; i < count; ++i) {
                const uint32_t a = Channel16(acc[3]);
                if (a != 0) {
                    const uint32_t pr = Channel16(acc[0]), pg = Channel16(acc[1]), pb = Channel16(acc[2]);
                    if (a == 255) p[i] = 0xFF000000u | (pr << 16) | (pg << 8) | pb;
                    else p[i] = Blend(p[i], ((pr << 16) | pb) * a, (0x00FF0000u | pg) * a, a);
                }
                for (int k = 0; k < 4; ++k) acc[k] += c.planeX[k];
            }
        }
    }
}

void Triangle(const Target& t, const Vertex* va, const Vertex* vb, const Vertex* vc) {
    if (va->a == 0 && vb->a == 0 && vc->a == 0) return;
    const float minX = std::min({va->x, vb->x, vc->x}), maxX = std::max({va->x, vb->x, vc->x});
    const float minY = std::min({va->y, vb->y, vc->y}), maxY = std::max({va->y, vb->y, vc->y});
    // Written so NaN fails too.
    const int right = std::min(t.width, t.clipX1), bottom = std::min(t.height, t.clipY1);
    const int left = std::max(0, t.clipX0), top = std::max(0, t.clipY0);
    if (!(maxX > float(left) && minX < float(right) && maxY > float(top) && minY < float(bottom))) return;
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
    const int64_t x0 = std::max<int64_t>(left, CeilDiv(std::min({ax, bx, cx}) - half, kSub));
    const int64_t x1 = std::min<int64_t>(right - 1, FloorDiv(std::max({ax, bx, cx}) - half, kSub));
    const int64_t y0 = std::max<int64_t>(top, CeilDiv(std::min({ay, by, cy}) - half, kSub));
    const int64_t y1 = std::min<int64_t>(bottom - 1, FloorDiv(std::max({ay, by, cy}) - half, kSub));
    if (x0 > x1 || y0 > y1) return;

    const Edge e[3] = {MakeEdge(bx, by, cx, cy), MakeEdge(cx, cy, ax, ay), MakeEdge(ax, ay, bx, by)};

    // Spans by walking each edge down the rows: where edge k crosses row j follows from
    // floor(V/d) with V = at00 + bias + stepY·j, d = |stepX|, stepped exactly by quotient and
    // remainder, so there is one division per edge and none per row or pixel. Edges with
    // stepX > 0 bound a span on the left, those with stepX < 0 on the right; a horizontal edge
    // only trims the rows. Unused slots hold walkers that never bind.
    int64_t y0r = y0, y1r = y1;
    DdaEdge side[3] = {DdaEdge::Unset(), DdaEdge::Unset(), DdaEdge::Unset()};  // left, right, either
    bool extraIsLeft = false;
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        const Edge& ed = e[k];
        const int64_t v0 = ed.at00 + ed.bias + ed.stepY * y0;
        if (ed.stepX == 0) {
            // Inside where v0 + stepY·(j − y0) >= 0 (stepY is never 0 here).
            if (ed.stepY > 0) y0r = std::max(y0r, y0 + CeilDiv(-v0, ed.stepY));
            else y1r = std::min(y1r, y0 + FloorDiv(v0, -ed.stepY));
            continue;
        }
        const bool isLeft = ed.stepX > 0;
        const DdaEdge w = DdaEdge::Start(v0, ed.stepY, isLeft ? ed.stepX : -ed.stepX);
        // A triangle with area has at least one edge of each kind.
        if (isLeft && side[0].d == 0) side[0] = w;
        else if (!isLeft && side[1].d == 0) side[1] = w;
        else side[2] = w, extraIsLeft = isLeft;
        ++n;
    }
    if (y0r > y1r || side[0].d == 0 || side[1].d == 0) return;
    if (n < 3) side[2] = DdaEdge::Never(), extraIsLeft = false;
    for (int64_t j = y0; j < y0r; ++j)
        for (auto& w : side) w.Next();

    // Colour planes: value = Σ edge_k · colour_k / area, in 16.16 fixed point, stepped from the
    // row's value at x0.
    const uint32_t ca = ColorOf(*va), cb = ColorOf(*vb), cc = ColorOf(*vc);
    const bool flat = ca == cb && cb == cc;
    const bool alphaOnly = !flat && (ca & 0x00FFFFFFu) == (cb & 0x00FFFFFFu) && (cb & 0x00FFFFFFu) == (cc & 0x00FFFFFFu);
    const int firstChannel = alphaOnly ? 3 : 0;
    int64_t planeX[4] = {}, planeY[4] = {}, rowAcc[4] = {};
    if (!flat) {
        const double inv = 65536.0 / double(area);
        auto channel = [](const Vertex* v, int k) { return double((&v->r)[k]); };
        // Steps are capped: past a few hundred 16.16 units per pixel only one pixel of a row can
        // be inside anyway, and the cap keeps the stepping far from overflow.
        constexpr double kCap = double(int64_t(1) << 40);
        for (int k = firstChannel; k < 4; ++k) {
            const double c0 = channel(va, k), c1 = channel(vb, k), c2 = channel(vc, k);
            const double gx = (double(e[0].stepX) * c0 + double(e[1].stepX) * c1 + double(e[2].stepX) * c2) * inv;
            const double gy = (double(e[0].stepY) * c0 + double(e[1].stepY) * c1 + double(e[2].stepY) * c2) * inv;
            const double base = (double(e[0].at00) * c0 + double(e[1].at00) * c1 + double(e[2].at00) * c2) * inv;
            planeX[k] = Round(std::clamp(gx, -kCap, kCap));
            planeY[k] = Round(std::clamp(gy, -kCap, kCap));
            rowAcc[k] = Round(std::clamp(base + gx * double(x0) + gy * double(y0r), -kCap, kCap));
        }
    }
    const uint32_t r = va->r, g = va->g, b = va->b;
    const uint32_t unitRB = (r << 16) | b, unitAG = 0x00FF0000u | g;
    const uint32_t flatA = va->a;
    const uint32_t flatOpaque = 0xFF000000u | (r << 16) | (g << 8) | b;
    if (flat && flatA == 0) return;

    Spans spans{side[0], side[1], side[2], extraIsLeft, x0, x1, y0r, y1r};
    const Paint paint{{planeX[0], planeX[1], planeX[2], planeX[3]}, {planeY[0], planeY[1], planeY[2], planeY[3]},
                      {rowAcc[0], rowAcc[1], rowAcc[2], rowAcc[3]}, flatOpaque, unitRB, unitAG, flatA};
    if (flat) {
        if (flatA == 255) FillRows<Mode::Opaque>(t, spans, paint);
        else FillRows<Mode::Flat>(t, spans, paint);
    } else if (alphaOnly) {
        FillRows<Mode::AlphaRamp>(t, spans, paint);
    } else {
        FillRows<Mode::Gradient>(t, spans, paint);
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

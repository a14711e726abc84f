#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
[[gnu::always_inline]] inline uint32_t Blend(uint32_t dst, uint32_t srcRB, uint32_t srcAG, uint32_t a) {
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
    DdaEdge left, right, extra;  // at row y0
    bool extraIsLeft;
    int64_t x0, x1, y0, y1;
    int64_t planeY0;  // the row the colour planes start from (y0 unless a band cut the top)
};

// Colour of one triangle: 16.16 planes stepped from (x0, planeY0) of its Spans.
struct Paint {
    int64_t planeX[4], planeY[4], at[4];
    uint32_t opaque, unitRB, unitAG, alpha;
    bool rowsUniform;  // no channel changes along a row (planeX all 0)
};

// `count` pixels of one colour (channels 0–255) over what is there, as the per-pixel paths
// blend each of them.
inline void SolidRun(uint32_t* p, int64_t count, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        std::fill_n(p, count, 0xFF000000u | (r << 16) | (g << 8) | b);
        return;
    }
    const uint32_t rb = ((r << 16) | b) * a, ag = (0x00FF0000u | g) * a;
    for (int64_t i = 0; i < count; ++i) p[i] = Blend(p[i], rb, ag, a);
}

enum class Mode { Opaque, Flat, AlphaRamp, Gradient };

[[gnu::always_inline]] inline uint32_t Channel16(int64_t v) { return uint32_t(std::clamp<int64_t>(v >> 16, 0, 255)); }

template <Mode M>
void FillRows(const Target& t, Spans s, const Paint& c) {
    uint32_t* row = t.pixels + (s.y0 - t.originY) * t.pitch;
    const uint32_t flatRB = c.unitRB * c.alpha, flatAG = c.unitAG * c.alpha;
    for (int64_t j = s.y0; j <= s.y1; ++j, row += t.pitch) {
        int64_t lo = std::max(s.x0, s.left.Low()), hi = std::min(s.x1, s.right.High());
        if (s.extraIsLeft) lo = std::max(lo, s.extra.Low());
        else hi = std::min(hi, s.extra.High());
        s.left.Next();
        s.right.Next();
        s.extra.Next();
        lo = std::max<int64_t>(lo, t.bandX0);
        hi = std::min<int64_t>(hi, int64_t(t.bandX1) - 1);
        if (lo > hi) continue;
        uint32_t* p = row + (lo - t.originX);
        const int64_t count = hi - lo + 1;
        if constexpr (M == Mode::Opaque) {
            std::fill_n(p, count, c.opaque);
        } else if constexpr (M == Mode::Flat) {
            for (int64_t i = 0; i < count; ++i) p[i] = Blend(p[i], flatRB, flatAG, c.alpha);
        } else if constexpr (M == Mode::AlphaRamp) {
            int64_t acc = c.at[3] + c.planeY[3] * (j - s.planeY0) + c.planeX[3] * (lo - s.x0);
            for (int64_t i = 0; i < count; ++i, acc += c.planeX[3]) {
                const uint32_t a = Channel16(acc);
                if (a == 0) continue;
                p[i] = a == 255 ? c.opaque : Blend(p[i], c.unitRB * a, c.unitAG * a, a);
            }
        } else {
            int64_t acc[4];
            for (int k = 0; k < 4; ++k) acc[k] = c.at[k] + c.planeY[k] * (j - s.planeY0) + c.planeX[k] * (lo - s.x0);
            if (c.rowsUniform) {
                // A vertical gradient: the row is one colour, stepped by nothing across it.
                SolidRun(p, count, Channel16(acc[0]), Channel16(acc[1]), Channel16(acc[2]), Channel16(acc[3]));
                continue;
            }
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
    const int right = std::min(t.originX + t.width, t.clipX1), bottom = std::min(t.originY + t.height, t.clipY1);
    const int left = std::max(t.originX, t.clipX0), top = std::max(t.originY, t.clipY0);
    if (!(maxX > float(left) && minX < float(right) && maxY > float(top) && minY < float(bottom))) return;
    if (!(maxY > float(t.bandY0) && minY < float(t.bandY1))) return;
    if (!(maxX > float(t.bandX0) && minX < float(t.bandX1))) return;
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
    // Rows outside the band are stepped over, not drawn; the walkers are exact either way.
    const int64_t firstRow = std::max<int64_t>(y0r, t.bandY0), lastRow = std::min<int64_t>(y1r, t.bandY1 - 1);
    if (firstRow > lastRow) return;
    for (int64_t j = y0; j < firstRow; ++j)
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

    Spans spans{side[0], side[1], side[2], extraIsLeft, x0, x1, firstRow, lastRow, y0r};
    const Paint paint{{planeX[0], planeX[1], planeX[2], planeX[3]}, {planeY[0], planeY[1], planeY[2], planeY[3]},
                      {rowAcc[0], rowAcc[1], rowAcc[2], rowAcc[3]}, flatOpaque, unitRB, unitAG, flatA,
                      planeX[0] == 0 && planeX[1] == 0 && planeX[2] == 0 && planeX[3] == 0};
    if (flat) {
        if (flatA == 255) FillRows<Mode::Opaque>(t, spans, paint);
        else FillRows<Mode::Flat>(t, spans, paint);
    } else if (alphaOnly) {
        FillRows<Mode::AlphaRamp>(t, spans, paint);
    } else {
        FillRows<Mode::Gradient>(t, spans, paint);
    }
}

// --- convex rings ----------------------------------------------------------------------
//
// Across the rim quad of edge k (inner edge at alpha a, outer edge parallel to it at alpha 0)
// the triangles interpolate alpha = a · f_k, f_k being the distance from the outer line over
// the rim's width. For a convex ring whose quads tile the band, the quad holding a pixel has the
// smallest f_k, so the ring is alpha = a · clamp(min_k f_k, 0, 1): 1 across the inner polygon.
// Rings whose quads do not tile the band go by triangles.

struct RingEdge {
    float a, b, c;     // f = a·i + b·j + c at the centre of pixel (i, j)
    float invA;        // 1/a, 0 when a is 0
};

struct Plane {
    float gx, gy, g0;  // value at the centre of pixel (i, j): gx·i + gy·j + g0
    float At(float i, float j) const { return gx * i + gy * j + g0; }
};

inline int64_t CeilNonNegative(float v) {
    const int64_t i = int64_t(v);
    return i + int64_t(float(i) < v);
}

[[gnu::always_inline]] inline uint32_t Level(float v) { return uint32_t(std::clamp(v, 0.f, 255.f)); }  // truncates, as Channel16

}  // namespace

bool FillRing(const Target& t, const Vertex* v, size_t n) {
    if (!t.pixels || t.width <= 0 || t.height <= 0) return true;
    if (n < 3 || n > 4096) return false;
    thread_local std::vector<double> ix, iy, ox, oy;
    thread_local std::vector<RingEdge> edges;
    ix.resize(n), iy.resize(n), ox.resize(n), oy.resize(n);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    const uint32_t c0 = ColorOf(v[0]);
    bool uniform = true;
    for (size_t k = 0; k < n; ++k) {
        const Vertex& in = v[2 * k];
        const Vertex& out = v[2 * k + 1];
        // Written so NaN fails too.
        if (!(std::fabs(in.x) < kMaxCoord && std::fabs(in.y) < kMaxCoord && std::fabs(out.x) < kMaxCoord &&
              std::fabs(out.y) < kMaxCoord))
            return false;
        if (out.a != 0 || out.r != in.r || out.g != in.g || out.b != in.b) return false;
        uniform = uniform && ColorOf(in) == c0;
        // Snapped as the triangle fill snaps its vertices.
        ix[k] = double(Round(double(in.x) * kSub)) / kSub, iy[k] = double(Round(double(in.y) * kSub)) / kSub;
        ox[k] = double(Round(double(out.x) * kSub)) / kSub, oy[k] = double(Round(double(out.y) * kSub)) / kSub;
        minX = std::min({minX, ox[k], ix[k]}), maxX = std::max({maxX, ox[k], ix[k]});
        minY = std::min({minY, oy[k], iy[k]}), maxY = std::max({maxY, oy[k], iy[k]});
    }
    if (uniform && v[0].a == 0) return true;
    const int right = std::min(t.originX + t.width, t.clipX1), bottom = std::min(t.originY + t.height, t.clipY1);
    const int left = std::max(t.originX, t.clipX0), top = std::max(t.originY, t.clipY0);
    if (!(maxX > left && minX < right && maxY > top && minY < bottom)) return true;
    const int64_t x0 = std::max<int64_t>(left, int64_t(std::ceil(minX - 0.5)));
    const int64_t x1 = std::min<int64_t>(right - 1, int64_t(std::floor(maxX - 0.5)));
    const int64_t y0 = std::max<int64_t>({top, t.bandY0, int64_t(std::ceil(minY - 0.5))});
    const int64_t y1 = std::min<int64_t>({bottom - 1, t.bandY1 - 1, int64_t(std::floor(maxY - 0.5))});
    if (x0 > x1 || y0 > y1) return true;
    if (x1 < t.bandX0 || x0 >= t.bandX1) return true;
    // Columns outside the band are skipped, never moved: every row's spans come from x0..x1.
    const int64_t bandLo = t.bandX0, bandHi = int64_t(t.bandX1) - 1;

    double area = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t l = k + 1 == n ? 0 : k + 1;
        area += ox[k] * oy[l] - ox[l] * oy[k];
    }
    if (std::fabs(area) < 1e-9) return false;
    const double sign = area > 0 ? 1 : -1;

    edges.clear();
    for (size_t k = 0; k < n; ++k) {
        const size_t l = k + 1 == n ? 0 : k + 1;
        const double dx = ox[l] - ox[k], dy = oy[l] - oy[k];
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-9) continue;
        const double nx = -dy / len * sign, ny = dx / len * sign;  // inwards
        const double wk = nx * (ix[k] - ox[k]) + ny * (iy[k] - oy[k]);
        const double wl = nx * (ix[l] - ox[k]) + ny * (iy[l] - oy[k]);
        const double w = 0.5 * (wk + wl);
        if (!(w > 1e-6)) return false;
        // Quads that overlap or leave gaps (an inner polygon turned inside out, a clamped miter)
        // blend twice where they meet; only the triangles draw that as it always looked.
        if (std::fabs(wk - wl) > 0.25 || (ix[l] - ix[k]) * dx + (iy[l] - iy[k]) * dy <= 0) return false;
        RingEdge e;
        const double a = nx / w, b = ny / w;
        e.a = float(a);
        e.b = float(b);
        e.c = float(-(a * ox[k] + b * oy[k]) + 0.5 * a + 0.5 * b);
        e.invA = std::fabs(a) > 1e-9 ? float(1.0 / a) : 0.f;
        edges.push_back(e);
    }
    if (edges.size() < 3) return false;

    // Colour: one value, or planes through three spread inner points, checked at all of them.
    Plane plane[4];
    if (!uniform) {
        size_t p1 = 0, p2 = 0;
        double best = -1;
        for (size_t k = 1; k < n; ++k) {
            const double d = (ix[k] - ix[0]) * (ix[k] - ix[0]) + (iy[k] - iy[0]) * (iy[k] - iy[0]);
            if (d > best) best = d, p1 = k;
        }
        best = -1;
        for (size_t k = 1; k < n; ++k) {
            const double d = std::fabs((ix[p1] - ix[0]) * (iy[k] - iy[0]) - (iy[p1] - iy[0]) * (ix[k] - ix[0]));
            if (d > best) best = d, p2 = k;
        }
        const double det = (ix[p1] - ix[0]) * (iy[p2] - iy[0]) - (iy[p1] - iy[0]) * (ix[p2] - ix[0]);
        if (std::fabs(det) < 1e-3) return false;
        for (int ch = 0; ch < 4; ++ch) {
            auto val = [&](size_t k) { return double((&v[2 * k].r)[ch]); };
            const double d1 = val(p1) - val(0), d2 = val(p2) - val(0);
            const double gx = (d1 * (iy[p2] - iy[0]) - d2 * (iy[p1] - iy[0])) / det;
            const double gy = (d2 * (ix[p1] - ix[0]) - d1 * (ix[p2] - ix[0])) / det;
            const double g0 = val(0) - gx * ix[0] - gy * iy[0];
            for (size_t k = 0; k < n; ++k)
                if (std::fabs(gx * ix[k] + gy * iy[k] + g0 - val(k)) > 1.5) return false;
            // Channel16 floors its 16.16 value; half a level up keeps the rounding of the vertices.
            plane[ch] = {float(gx), float(gy), float(g0 + 0.5 * gx + 0.5 * gy + 0.5)};
        }
    }

    const uint32_t r = v[0].r, g = v[0].g, b = v[0].b, a0 = v[0].a;
    const uint32_t unitRB = (r << 16) | b, unitAG = 0x00FF0000u | g;
    const uint32_t opaque = 0xFF000000u | (r << 16) | (g << 8) | b;
    const float alpha0 = float(a0);
    // Edges by the side of a row they bound (a > 0 left, a < 0 right, a = 0 neither), and all
    // of them for the rim's coverage, as arrays so the row loops run without branches.
    const size_t m = edges.size();
    thread_local std::vector<float> soa;
    soa.resize(10 * m);
    float* ea = soa.data();
    float* eb = ea + m;
    float* ec = eb + m;
    float* rowAt = ec + m;
    float* sideB = rowAt + m;   // left edges from the front, right edges from the back
    float* sideC = sideB + m;
    float* sideInv = sideC + m;
    size_t nLeft = 0, nRight = 0, nFlat = 0;
    float* flatB = sideInv + m;  // flat edges need only b and c
    float* sideA = flatB + m;
    float* sideAt = sideA + m;
    thread_local std::vector<float> flatC;
    flatC.resize(m);
    for (size_t k = 0; k < m; ++k) {
        const RingEdge& e = edges[k];
        ea[k] = e.a, eb[k] = e.b, ec[k] = e.c;
        if (e.invA == 0.f) {
            flatB[nFlat] = e.b, flatC[nFlat++] = e.c;
        } else {
            const size_t at = e.a > 0 ? nLeft++ : m - 1 - nRight++;
            sideB[at] = e.b, sideC[at] = e.c, sideInv[at] = e.invA, sideA[at] = e.a;
        }
    }
    const int64_t left0 = t.originX;
    uint32_t* row = t.pixels + (y0 - t.originY) * t.pitch;  // at pixel (left0, j)
    for (int64_t j = y0; j <= y1; ++j, row += t.pitch) {
        const float fj = float(j);
        float oLo = float(x0), oHi = float(x1), iLo = float(x0), iHi = float(x1);
        float flatMin = 2.f;
        for (size_t k = 0; k < nFlat; ++k) flatMin = std::min(flatMin, flatB[k] * fj + flatC[k]);
        if (flatMin <= 0.f) continue;
        for (size_t k = 0; k < nLeft; ++k) {
            const float at = sideB[k] * fj + sideC[k];
            sideAt[k] = at;
            oLo = std::max(oLo, -at * sideInv[k]);
            iLo = std::max(iLo, (1.f - at) * sideInv[k]);
        }
        for (size_t k = m - nRight; k < m; ++k) {
            const float at = sideB[k] * fj + sideC[k];
            sideAt[k] = at;
            oHi = std::min(oHi, -at * sideInv[k]);
            iHi = std::min(iHi, (1.f - at) * sideInv[k]);
        }
        if (oLo > oHi) continue;
        // Here 0 <= oLo <= oHi (and below iLo <= iHi): truncation floors, without a libm call.
        const int64_t lo = CeilNonNegative(oLo), hi = int64_t(oHi);
        if (lo > hi) continue;
        int64_t inLo = hi + 1, inHi = hi;  // empty unless set
        if (flatMin >= 1.f && iLo <= iHi) {
            inLo = std::max(lo, CeilNonNegative(iLo));
            inHi = std::min(hi, int64_t(iHi));
            if (inLo > inHi) inLo = hi + 1, inHi = hi;
        }
        // Left of a row's inner span the right and flat edges are at 1 or more, so only the
        // left edges shape the rim there (and the other way round); a row without an inner
        // span asks every edge.
        const bool split = inLo <= inHi;
        if (!split)
            for (size_t k = 0; k < m; ++k) rowAt[k] = eb[k] * fj + ec[k];
        auto coverageOver = [](const float* at, const float* slope, size_t count, float fi) {
            // Four running minima keep the chain short.
            float m0 = 1.f, m1 = 1.f, m2 = 1.f, m3 = 1.f;
            size_t k = 0;
            for (; k + 4 <= count; k += 4) {
                m0 = std::min(m0, at[k] + slope[k] * fi);
                m1 = std::min(m1, at[k + 1] + slope[k + 1] * fi);
                m2 = std::min(m2, at[k + 2] + slope[k + 2] * fi);
                m3 = std::min(m3, at[k + 3] + slope[k + 3] * fi);
            }
            for (; k < count; ++k) m0 = std::min(m0, at[k] + slope[k] * fi);
            return std::max(std::min(std::min(m0, m1), std::min(m2, m3)), 0.f);
        };
        auto leftCoverage = [&](int64_t i) {
            return split ? coverageOver(sideAt, sideA, nLeft, float(i)) : coverageOver(rowAt, ea, m, float(i));
        };
        auto rightCoverage = [&](int64_t i) {
            return split ? coverageOver(sideAt + (m - nRight), sideA + (m - nRight), nRight, float(i))
                         : coverageOver(rowAt, ea, m, float(i));
        };
        auto paint = [&](int64_t i, float cover) {
            uint32_t* p = row + (i - left0);
            if (uniform) {
                const uint32_t a = uint32_t(alpha0 * cover);
                if (a == 0) return;
                *p = a == 255 ? opaque : Blend(*p, unitRB * a, unitAG * a, a);
                return;
            }
            const float fi = float(i);
            const uint32_t a = uint32_t(std::clamp(plane[3].At(fi, fj), 0.f, 255.f) * cover);
            if (a == 0) return;
            const uint32_t pr = Level(plane[0].At(fi, fj)), pg = Level(plane[1].At(fi, fj)),
                           pb = Level(plane[2].At(fi, fj));
            if (a == 255) *p = 0xFF000000u | (pr << 16) | (pg << 8) | pb;
            else *p = Blend(*p, ((pr << 16) | pb) * a, (0x00FF0000u | pg) * a, a);
        };
        const int64_t leftEnd = std::min(hi, inLo - 1);
        for (int64_t i = std::max(lo, bandLo), e = std::min(leftEnd, bandHi); i <= e; ++i) paint(i, leftCoverage(i));
        const int64_t runLo = std::max(inLo, bandLo), runHi = std::min(inHi, bandHi);
        if (inLo <= inHi && runLo <= runHi) {
            if (uniform && a0 == 255) {
                std::fill_n(row + (runLo - left0), runHi - runLo + 1, opaque);
            } else if (uniform) {
                const uint32_t flatRB = unitRB * a0, flatAG = unitAG * a0;
                for (int64_t i = runLo; i <= runHi; ++i) row[i - left0] = Blend(row[i - left0], flatRB, flatAG, a0);
            } else {
                // Stepped in 16.16 like the triangle fill's gradients, from the span's own start.
                int64_t acc[4], step[4];
                for (int ch = 0; ch < 4; ++ch) {
                    acc[ch] = Round(double(plane[ch].At(float(inLo), fj)) * 65536.0);
                    step[ch] = Round(double(plane[ch].gx) * 65536.0);
                    acc[ch] += step[ch] * (runLo - inLo);
                }
                if (step[0] == 0 && step[1] == 0 && step[2] == 0 && step[3] == 0) {
                    // A vertical gradient (the sky, every shaded panel): one colour per row.
                    SolidRun(row + (runLo - left0), runHi - runLo + 1, Channel16(acc[0]), Channel16(acc[1]),
                             Channel16(acc[2]), Channel16(acc[3]));
                } else {
                    for (int64_t i = runLo; i <= runHi; ++i) {
                        const uint32_t a = Channel16(acc[3]);
                        if (a != 0) {
                            const uint32_t pr = Channel16(acc[0]), pg = Channel16(acc[1]), pb = Channel16(acc[2]);
                            if (a == 255) row[i - left0] = 0xFF000000u | (pr << 16) | (pg << 8) | pb;
                            else
                                row[i - left0] =
                                    Blend(row[i - left0], ((pr << 16) | pb) * a, (0x00FF0000u | pg) * a, a);
                        }
                        for (int ch = 0; ch < 4; ++ch) acc[ch] += step[ch];
                    }
                }
            }
        }
        for (int64_t i = std::max({leftEnd + 1, inHi + 1, bandLo}), e = std::min(hi, bandHi); i <= e; ++i)
            paint(i, rightCoverage(i));
    }
    return true;
}

namespace {

// Rings in one pass, the rest as triangles.
void FillRange(const Target& target, const DrawList& list, size_t first, size_t count) {
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    const auto& rings = list.Rings();
    if (first > indices.size() || count > indices.size() - first) return;
    const size_t end = first + count;
    auto it = std::lower_bound(rings.begin(), rings.end(), first,
                               [](const DrawList::Ring& r, size_t at) { return r.firstIndex < at; });
    size_t at = first;
    for (; it != rings.end() && it->firstIndex < end; ++it) {
        if (it->firstIndex < at || it->indexCount > end - it->firstIndex) continue;
        if (it->firstVertex > vertices.size() || size_t(it->points) * 2 > vertices.size() - it->firstVertex) continue;
        FillTriangles(target, vertices.data(), vertices.size(), indices.data() + at, it->firstIndex - at);
        at = it->firstIndex + it->indexCount;
        // Wholly above or below the band: nothing to draw there, whichever way it is drawn.
        if (it->bottom < float(target.bandY0) - 1.f || it->top > float(target.bandY1) + 1.f) continue;
        if (!FillRing(target, vertices.data() + it->firstVertex, it->points))
            FillTriangles(target, vertices.data(), vertices.size(), indices.data() + it->firstIndex, it->indexCount);
    }
    FillTriangles(target, vertices.data(), vertices.size(), indices.data() + at, end - at);
}

void ClipOf(const Target& t, int out[4]) {
    out[0] = std::max(t.originX, t.clipX0);
    out[1] = std::max(t.originY, t.clipY0);
    out[2] = std::min(t.originX + t.width, t.clipX1);
    out[3] = std::min(t.originY + t.height, t.clipY1);
}

bool Current(const Target& t, const DrawList::Picture& p) {
    const DrawList::CachedPicture& c = *p.picture;
    int clip[4];
    ClipOf(t, clip);
    return c.valid && c.version == p.version && std::equal(clip, clip + 4, c.clip);
}

// `src` (premultiplied) over `dst`, rounded as Blend rounds.
[[gnu::always_inline]] inline uint32_t Over(uint32_t dst, uint32_t src) {
    const uint32_t a = src >> 24;
    if (a == 255) return src;
    if (src == 0) return dst;
    const uint32_t inv = 255 - a;
    uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
    uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    rb = (((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu) + (src & 0x00FF00FFu);
    ag = (((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu) + ((src >> 8) & 0x00FF00FFu);
    // A lane past 255 (rounding in the picture) saturates.
    const uint32_t rbOver = rb & 0x01000100u, agOver = ag & 0x01000100u;
    rb = (rb | (rbOver - (rbOver >> 8))) & 0x00FF00FFu;
    ag = (ag | (agOver - (agOver >> 8))) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// `count` premultiplied pixels over `dst`, each exactly as Over gives it (an opaque source
// pixel is copied, a clear one keeps the destination: the arithmetic gives both).
void OverRow(uint32_t* dst, const uint32_t* src, int count) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: per channel min(255, dst·(255−a)/255 rounded + src).
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), full = _mm_set1_epi32(255);
    for (; x + 4 <= count; x += 4) {
        const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        __m128i inv = _mm_sub_epi32(full, _mm_srli_epi32(s4, 24));
        inv = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
        auto scale = [&](__m128i d, __m128i k) {
            __m128i m = _mm_add_epi16(_mm_mullo_epi16(d, k), half);
            return _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8);
        };
        const __m128i lo = scale(_mm_unpacklo_epi8(d4, zero), _mm_unpacklo_epi32(inv, inv));
        const __m128i hi = scale(_mm_unpackhi_epi8(d4, zero), _mm_unpackhi_epi32(inv, inv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_adds_epu8(_mm_packus_epi16(lo, hi), s4));
    }
#endif
    for (; x < count; ++x) dst[x] = Over(dst[x], src[x]);
}

// A picture's rows as runs (CachedPicture::runs) from its pixels drawn in full: clear stretches
// of kGap pixels or more are left out; inside what is left, opaque stretches of kCopy or more
// are runs to copy and the rest runs to blend (which may hold a few clear or opaque pixels:
// blending gives those what skipping or copying would).
void PackRuns(DrawList::CachedPicture& c, const std::vector<uint32_t>& full) {
    constexpr int kGap = 8, kCopy = 16;
    c.pixels.clear();
    c.runs.clear();
    c.rowRuns.assign(size_t(c.height) + 1, 0);
    auto add = [&](const uint32_t* row, int x, int end, bool opaque) {
        if (x >= end) return;
        // A run to blend takes up to three more clear or opaque pixels after it, so that it
        // goes four at a time to its end: blending those gives what they get anyway.
        if (!opaque)
            while ((end - x) % 4 != 0 && end < c.width && (row[end] == 0 || row[end] >> 24 == 255)) ++end;
        c.runs.push_back({x, end - x, uint32_t(c.pixels.size()), opaque});
        c.pixels.insert(c.pixels.end(), row + x, row + end);
    };
    for (int y = 0; y < c.height; ++y) {
        c.rowRuns[size_t(y)] = uint32_t(c.runs.size());
        const uint32_t* row = full.data() + size_t(y) * size_t(c.width);
        int x = 0;
        while (x < c.width) {
            while (x < c.width && row[x] == 0) ++x;
            if (x == c.width) break;
            // [x, end): what shows, with clear gaps shorter than kGap inside it.
            int end = x + 1;
            for (int k = end; k < c.width; ++k) {
                if (row[k] != 0) end = k + 1;
                else if (k - end + 1 >= kGap) break;
            }
            int blendFrom = x;
            for (int k = x; k < end;) {
                if (row[k] >> 24 != 255) {
                    ++k;
                    continue;
                }
                int o = k;
                while (o < end && row[o] >> 24 == 255) ++o;
                if (o - k >= kCopy) {
                    add(row, blendFrom, k, false);
                    add(row, k, o, true);
                    blendFrom = o;
                }
                k = o;
            }
            add(row, blendFrom, end, false);
            x = end;
        }
    }
    c.rowRuns[size_t(c.height)] = uint32_t(c.runs.size());
    c.pixels.shrink_to_fit();
}

void Composite(const Target& t, const DrawList::CachedPicture& c) {
    int clip[4];
    ClipOf(t, clip);
    const int x0 = std::max({c.x0, clip[0], t.bandX0}), x1 = std::min({c.x0 + c.width, clip[2], t.bandX1});
    const int y0 = std::max({c.y0, clip[1], t.bandY0}), y1 = std::min({c.y0 + c.height, clip[3], t.bandY1});
    if (x0 >= x1) return;
    // Columns of the picture to draw.
    const int lo = x0 - c.x0, hi = x1 - c.x0;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = t.pixels + int64_t(y - t.originY) * t.pitch + (c.x0 - t.originX);
        const DrawList::CachedPicture::Run* run = c.runs.data() + c.rowRuns[size_t(y - c.y0)];
        const DrawList::CachedPicture::Run* last = c.runs.data() + c.rowRuns[size_t(y - c.y0) + 1];
        for (; run != last; ++run) {
            const int from = std::max(run->x, lo), to = std::min(run->x + run->count, hi);
            if (from >= to) continue;
            const uint32_t* src = c.pixels.data() + run->first + (from - run->x);
            if (run->opaque) std::memcpy(row + from, src, size_t(to - from) * 4);
            else OverRow(row + from, src, to - from);
        }
    }
}

}  // namespace

void FillList(const Target& target, const DrawList& list, size_t first, size_t count) {
    const auto& pictures = list.Pictures();
    if (first > list.Indices().size() || count > list.Indices().size() - first) return;
    const size_t end = first + count;
    auto it = std::lower_bound(pictures.begin(), pictures.end(), first,
                               [](const DrawList::Picture& p, size_t at) { return p.firstIndex < at; });
    size_t at = first;
    for (; it != pictures.end() && it->firstIndex < end; ++it) {
        if (it->firstIndex < at || it->indexCount > end - it->firstIndex) continue;
        FillRange(target, list, at, it->firstIndex - at);
        at = it->firstIndex + it->indexCount;
        if (Current(target, *it) && it->picture->worthIt) Composite(target, *it->picture);
        else FillRange(target, list, it->firstIndex, it->indexCount);
    }
    FillRange(target, list, at, end - at);
}

void PicturesToDraw(const Target& target, const DrawList& list, size_t first, size_t count, std::vector<size_t>& out) {
    const auto& pictures = list.Pictures();
    const size_t end = first + count;
    auto from = std::lower_bound(pictures.begin(), pictures.end(), first,
                                 [](const DrawList::Picture& p, size_t at) { return p.firstIndex < at; });
    for (size_t i = size_t(from - pictures.begin()); i < pictures.size() && pictures[i].firstIndex < end; ++i) {
        const DrawList::Picture& p = pictures[i];
        if (Current(target, p)) continue;
        // One picture drawn twice in a frame is drawn (and checked) once.
        const bool listed = std::any_of(out.begin(), out.end(), [&](size_t k) { return pictures[k].picture == p.picture; });
        if (!listed) out.push_back(i);
    }
}

void DrawPicture(const Target& target, const DrawList& list, size_t index) {
    if (index >= list.Pictures().size()) return;
    const DrawList::Picture& p = list.Pictures()[index];
    DrawList::CachedPicture& c = *p.picture;
    c.version = p.version;
    ClipOf(target, c.clip);
    c.valid = true;
    c.worthIt = false;
    c.width = c.height = 0;
    c.runs.clear();
    c.rowRuns.clear();
    c.pixels.clear();
    const auto& vertices = list.Vertices();
    if (p.firstVertex > vertices.size() || p.vertexCount > vertices.size() - p.firstVertex || p.vertexCount == 0) return;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (size_t k = p.firstVertex; k < size_t(p.firstVertex) + p.vertexCount; ++k) {
        minX = std::min(minX, vertices[k].x), maxX = std::max(maxX, vertices[k].x);
        minY = std::min(minY, vertices[k].y), maxY = std::max(maxY, vertices[k].y);
    }
    if (!(minX > -kMaxCoord && maxX < kMaxCoord && minY > -kMaxCoord && maxY < kMaxCoord)) return;
    // Pixels whose centres the geometry can reach, inside the clip.
    const int x0 = std::max(c.clip[0], int(std::floor(minX)) - 1), x1 = std::min(c.clip[2], int(std::ceil(maxX)) + 1);
    const int y0 = std::max(c.clip[1], int(std::floor(minY)) - 1), y1 = std::min(c.clip[3], int(std::ceil(maxY)) + 1);
    c.worthIt = true;
    if (x0 >= x1 || y0 >= y1) return;  // nothing of it shows
    // A few large shapes fill faster than their picture composites.
    if (int64_t(x1 - x0) * (y1 - y0) > 16 * int64_t(p.indexCount)) {
        c.worthIt = false;
        return;
    }
    c.x0 = x0, c.y0 = y0, c.width = x1 - x0, c.height = y1 - y0;
    thread_local std::vector<uint32_t> full;
    full.assign(size_t(c.width) * size_t(c.height), 0u);
    Target t{full.data(), c.width, c.width, c.height, x0, y0, x1, y1};
    t.originX = x0;
    t.originY = y0;
    FillRange(t, list, p.firstIndex, p.indexCount);
    PackRuns(c, full);
}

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

#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

uint8_t Channel(float v) { return uint8_t(std::lround(Clamp01(v) * 255.f)); }

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area; its sign tells the winding in whatever axis convention the points use.
float SignedArea2(std::span<const Vec2> p) {
    float area = 0.f;
    for (size_t i = 0, n = p.size(); i < n; ++i) area += Cross(p[i], p[(i + 1) % n]);
    return area;
}

// Outward miter normals of a closed path, scaled so that offsetting by k moves each edge by k.
// `orientation` is +1 or -1 (sign of the signed area).
void ClosedNormals(std::span<const Vec2> p, float orientation, float maxMiter, std::vector<Vec2>& out) {
    const size_t n = p.size();
    out.resize(n);
    auto edgeNormal = [&](size_t i) {
        Vec2 d = (p[(i + 1) % n] - p[i]).Normalized();
        return Vec2{d.y, -d.x} * orientation;
    };
    Vec2 previous = edgeNormal(n - 1);
    for (size_t i = 0; i < n; ++i) {
        Vec2 next = edgeNormal(i);
        Vec2 m = (previous + next) * 0.5f;
        float d2 = m.x * m.x + m.y * m.y;
        // Opposite edges (a hairpin) have no miter; fall back to the next edge's normal.
        out[i] = d2 > 1e-6f ? m * std::min(1.f / d2, maxMiter) : next;
        previous = next;
    }
}

void OpenNormals(std::span<const Vec2> p, float maxMiter, std::vector<Vec2>& out) {
    const size_t n = p.size();
    out.resize(n);
    auto edgeNormal = [&](size_t i) {
        Vec2 d = (p[i + 1] - p[i]).Normalized();
        return Vec2{d.y, -d.x};
    };
    for (size_t i = 0; i < n; ++i) {
        if (i == 0) {
            out[i] = edgeNormal(0);
        } else if (i == n - 1) {
            out[i] = edgeNormal(n - 2);
        } else {
            Vec2 m = (edgeNormal(i - 1) + edgeNormal(i)) * 0.5f;
            float d2 = m.x * m.x + m.y * m.y;
            out[i] = d2 > 1e-6f ? m * std::min(1.f / d2, maxMiter) : edgeNormal(i);
        }
    }
}

// Curve subdivision: enough segments that the chord strays at most a quarter pixel.
int ArcSegments(float radiusPixels, float arcRadians) {
    if (radiusPixels <= 0.25f) return 1;
    float step = 2.f * std::acos(std::max(0.f, 1.f - 0.25f / radiusPixels));
    return std::clamp(int(std::ceil(arcRadians / std::max(step, 1e-3f))), 1, 64);
}

}  // namespace

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

uint32_t DrawList::PushVertex(Vec2 p, Color c, float u, float v) {
    vertices_.push_back({p.x, p.y, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), u, v});
    return uint32_t(vertices_.size() - 1);
}

void DrawList::PushTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices_.push_back(int(a));
    indices_.push_back(int(b));
    indices_.push_back(int(c));
    batches_.back().indexCount += 3;
}

void DrawList::BeginBatch(SDL_Texture* texture) {
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, uint32_t(indices_.size()), 0});
}

float DrawList::PixelScale(const Affine2& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

// --- path builders -------------------------------------------------------------------

void DrawList::RoundedRectPath(std::vector<Vec2>& out, Vec2 c, Vec2 size, float r, float ppu) {
    out.clear();
    Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    r = std::clamp(r, 0.f, std::min(h.x, h.y));
    if (r * ppu < 0.5f) {
        out.insert(out.end(), {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}});
        return;
    }
    int seg = ArcSegments(r * ppu, kPi * 0.5f);
    const Vec2 centers[4] = {{c.x + h.x - r, c.y - h.y + r}, {c.x + h.x - r, c.y + h.y - r},
                             {c.x - h.x + r, c.y + h.y - r}, {c.x - h.x + r, c.y - h.y + r}};
    for (int k = 0; k < 4; ++k) {
        float start = -kPi * 0.5f + k * kPi * 0.5f;
        for (int i = 0; i <= seg; ++i) {
            float a = start + (kPi * 0.5f) * float(i) / float(seg);
            Vec2 p{centers[k].x + std::cos(a) * r, centers[k].y + std::sin(a) * r};
            // Where the arc is a full half side, neighbouring corners meet; skip the duplicate.
            if (!out.empty() && Vec2::Distance(out.back(), p) < 1e-5f) continue;
            out.push_back(p);
        }
    }
    if (out.size() > 1 && Vec2::Distance(out.front(), out.back()) < 1e-5f) out.pop_back();
}

void DrawList::EllipsePath(std::vector<Vec2>& out, Vec2 c, Vec2 radii, float ppu) {
    out.clear();
    float rmax = std::max(std::fabs(radii.x), std::fabs(radii.y));
    int n = std::clamp(ArcSegments(rmax * ppu, 2.f * kPi), 8, 160);
    for (int i = 0; i < n; ++i) {
        float a = 2.f * kPi * float(i) / float(n);
        out.push_back({c.x + std::cos(a) * radii.x, c.y + std::sin(a) * radii.y});
    }
}

void DrawList::CapsulePath(std::vector<Vec2>& out, Vec2 a, Vec2 b, float width, float ppu) {
    out.clear();
    float r = std::fabs(width) * 0.5f;
    Vec2 d = b - a;
    float len = d.Length();
    float base = len > 1e-6f ? std::atan2(d.y, d.x) : 0.f;
    int seg = std::max(2, ArcSegments(r * ppu, kPi));
    // End b: from -90° to +90° around the direction; end a: the other half.
    for (int i = 0; i <= seg; ++i) {
        float t = base - kPi * 0.5f + kPi * float(i) / float(seg);
        out.push_back({b.x + std::cos(t) * r, b.y + std::sin(t) * r});
    }
    for (int i = 0; i <= seg; ++i) {
        float t = base + kPi * 0.5f + kPi * float(i) / float(seg);
        out.push_back({a.x + std::cos(t) * r, a.y + std::sin(t) * r});
    }
    if (len <= 1e-6f) {  // a circle: the two halves already close it; drop the repeats
        out.erase(std::unique(out.begin(), out.end(), [](Vec2 p, Vec2 q) { return Vec2::Distance(p, q) < 1e-6f; }),
                  out.end());
        if (out.size() > 1 && Vec2::Distance(out.front(), out.back()) < 1e-6f) out.pop_back();
    }
}

// --- pixel-space primitives ------------------------------------------------------------

void DrawList::FillConvexPixels(std::span<const Vec2> p, std::span<const Color> colors, float feather) {
    const size_t n = p.size();
    if (n < 3 || colors.empty()) return;
    float area = SignedArea2(p);
    if (std::fabs(area) < 1e-6f) return;
    ClosedNormals(p, area > 0 ? 1.f : -1.f, 4.f, normals_);
    BeginBatch(nullptr);
    const float inner = kAntiAliasWidth * 0.5f;
    const float outer = kAntiAliasWidth * 0.5f + std::max(0.f, feather);
    uint32_t base = uint32_t(vertices_.size());
    for (size_t i = 0; i < n; ++i) {
        Color c = colors.size() == n ? colors[i] : colors[0];
        PushVertex(p[i] - normals_[i] * inner, c);
        PushVertex(p[i] + normals_[i] * outer, c.WithAlpha(0.f));
    }
    for (uint32_t i = 1; i + 1 < n; ++i) PushTriangle(base, base + 2 * i, base + 2 * (i + 1));
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % uint32_t(n);
        uint32_t in0 = base + 2 * i, out0 = in0 + 1, in1 = base + 2 * j, out1 = in1 + 1;
        PushTriangle(in0, in1, out1);
        PushTriangle(in0, out1, out0);
    }
}

void DrawList::FillPolygonPixels(std::span<const Vec2> p, Color color, float feather) {
    const size_t n = p.size();
    if (n < 3) return;
    float area = SignedArea2(p);
    if (std::fabs(area) < 1e-6f) return;
    const float s = area > 0 ? 1.f : -1.f;
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i)
        convex = Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]) * s >= -1e-6f;
    if (convex) {
        FillConvexPixels(p, std::span<const Color>(&color, 1), feather);
        return;
    }

    ClosedNormals(p, s, 4.f, normals_);
    BeginBatch(nullptr);
    const float inner = kAntiAliasWidth * 0.5f;
    const float outer = kAntiAliasWidth * 0.5f + std::max(0.f, feather);
    uint32_t base = uint32_t(vertices_.size());
    for (size_t i = 0; i < n; ++i) {
        PushVertex(p[i] - normals_[i] * inner, color);
        PushVertex(p[i] + normals_[i] * outer, color.WithAlpha(0.f));
    }
    // Ear clipping on the original outline; the triangles use the inset vertices.
    ears_.resize(n);
    for (uint32_t i = 0; i < n; ++i) ears_[i] = i;
    // Points on the ear's edges count as inside: a reflex vertex touching the diagonal would
    // otherwise let the ear cover a notch.
    auto inside = [](Vec2 q, Vec2 a, Vec2 b, Vec2 c, float sign) {
        if (q == a || q == b || q == c) return false;
        return Cross(b - a, q - a) * sign >= 0 && Cross(c - b, q - b) * sign >= 0 && Cross(a - c, q - c) * sign >= 0;
    };
    size_t guard = 0;
    size_t i = 0;
    while (ears_.size() > 3 && guard < ears_.size()) {
        size_t m = ears_.size();
        uint32_t ia = ears_[(i + m - 1) % m], ib = ears_[i % m], ic = ears_[(i + 1) % m];
        Vec2 a = p[ia], b = p[ib], c = p[ic];
        bool ear = Cross(b - a, c - b) * s > 1e-9f;
        for (size_t k = 0; ear && k < m; ++k) {
            uint32_t v = ears_[k];
            if (v != ia && v != ib && v != ic && inside(p[v], a, b, c, s)) ear = false;
        }
        if (ear) {
            PushTriangle(base + 2 * ia, base + 2 * ib, base + 2 * ic);
            ears_.erase(ears_.begin() + std::ptrdiff_t(i % m));
            guard = 0;
            if (i >= ears_.size()) i = 0;
        } else {
            i = (i + 1) % m;
            ++guard;
        }
    }
    // Whatever is left (a triangle, or a degenerate remainder) closes as a fan.
    for (size_t k = 1; k + 1 < ears_.size(); ++k)
        PushTriangle(base + 2 * ears_[0], base + 2 * ears_[k], base + 2 * ears_[k + 1]);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t j = (k + 1) % uint32_t(n);
        uint32_t in0 = base + 2 * k, out0 = in0 + 1, in1 = base + 2 * j, out1 = in1 + 1;
        PushTriangle(in0, in1, out1);
        PushTriangle(in0, out1, out0);
    }
}

void DrawList::StrokePixels(std::span<const Vec2> p, bool closed, float width, Color color, float outset) {
    const size_t n = p.size();
    if (n < 2 || width <= 0.f) return;
    float orientation = 1.f;
    if (closed) {
        if (n < 3) return;
        float area = SignedArea2(p);
        orientation = area >= 0 ? 1.f : -1.f;
        ClosedNormals(p, orientation, 4.f, normals_);
    } else {
        OpenNormals(p, 4.f, normals_);
    }
    // Lines thinner than a pixel keep a one-pixel footprint and lose alpha instead.
    if (width < 1.f) {
        color.a *= width;
        width = 1.f;
    }
    const float half = width * 0.5f - kAntiAliasWidth * 0.5f;
    const float fringe = half + kAntiAliasWidth;
    BeginBatch(nullptr);
    uint32_t base = uint32_t(vertices_.size());
    const Color clear = color.WithAlpha(0.f);
    for (size_t i = 0; i < n; ++i) {
        Vec2 m = normals_[i];
        Vec2 c = p[i] + m * outset;
        PushVertex(c + m * fringe, clear);
        PushVertex(c + m * half, color);
        PushVertex(c - m * half, color);
        PushVertex(c - m * fringe, clear);
    }
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        uint32_t a = base + 4 * uint32_t(i), b = base + 4 * uint32_t((i + 1) % n);
        for (uint32_t k = 0; k < 3; ++k) {
            PushTriangle(a + k, b + k, b + k + 1);
            PushTriangle(a + k, b + k + 1, a + k + 1);
        }
    }
}

// --- local-space shapes -----------------------------------------------------------------

void DrawList::AddConvexPolygon(std::span<const Vec2> points, const Affine2& m, Color color, float feather) {
    AddConvexPolygon(points, m, std::span<const Color>(&color, 1), feather);
}

void DrawList::AddConvexPolygon(std::span<const Vec2> points, const Affine2& m, std::span<const Color> colors,
                                float feather) {
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    FillConvexPixels(pixels_, colors, feather);
}

void DrawList::AddPolygon(std::span<const Vec2> points, const Affine2& m, Color color, float feather) {
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    FillPolygonPixels(pixels_, color, feather);
}

void DrawList::AddRect(Vec2 center, Vec2 size, const Affine2& m, Color color) {
    AddRoundedRect(center, size, 0.f, m, color);
}

void DrawList::AddRoundedRect(Vec2 center, Vec2 size, float r, const Affine2& m, Color color) {
    RoundedRectPath(path_, center, size, r, PixelScale(m));
    AddConvexPolygon(path_, m, color);
}

void DrawList::AddEllipse(Vec2 center, Vec2 radii, const Affine2& m, Color color, float feather) {
    EllipsePath(path_, center, radii, PixelScale(m));
    AddConvexPolygon(path_, m, color, feather);
}

void DrawList::AddCapsule(Vec2 a, Vec2 b, float width, const Affine2& m, Color color) {
    CapsulePath(path_, a, b, width, PixelScale(m));
    AddConvexPolygon(path_, m, color);
}

void DrawList::AddGradientRect(Vec2 center, Vec2 size, float r, const Affine2& m, Color top, Color bottom, bool yUp) {
    RoundedRectPath(path_, center, size, r, PixelScale(m));
    float h = std::fabs(size.y);
    colors_.clear();
    for (Vec2 q : path_) {
        float t = h > 1e-6f ? (q.y - (center.y - h * 0.5f)) / h : 0.f;  // 0 at lowest y, 1 at highest
        if (!yUp) t = 1.f - t;
        colors_.push_back(Color::Lerp(bottom, top, Clamp01(t)));
    }
    AddConvexPolygon(path_, m, std::span<const Color>(colors_), 0.f);
}

void DrawList::AddSoftShadow(Vec2 center, Vec2 radii, float blurPixels, const Affine2& m, Color color) {
    // Shrink the solid core by half the blur so the blob keeps its nominal size.
    float ppu = std::max(PixelScale(m), 1e-6f);
    float shrink = blurPixels * 0.5f / ppu;
    Vec2 core{std::max(std::fabs(radii.x) - shrink, std::fabs(radii.x) * 0.25f),
              std::max(std::fabs(radii.y) - shrink, std::fabs(radii.y) * 0.25f)};
    EllipsePath(path_, center, core, ppu);
    AddConvexPolygon(path_, m, color, blurPixels);
}

void DrawList::AddOutline(std::span<const Vec2> points, const Affine2& m, float widthPixels, Color color, float outset) {
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    StrokePixels(pixels_, true, widthPixels, color, outset);
}

void DrawList::AddPolyline(std::span<const Vec2> points, float width, const Affine2& m, Color color) {
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    StrokePixels(pixels_, false, width * PixelScale(m), color);
}

void DrawList::AddTexturedQuad(SDL_Texture* texture, const Vec2 c[4], Color tint, float u0, float v0, float u1,
                               float v1) {
    BeginBatch(texture);
    uint32_t a = PushVertex(c[0], tint, u0, v0);
    uint32_t b = PushVertex(c[1], tint, u1, v0);
    uint32_t d = PushVertex(c[2], tint, u1, v1);
    uint32_t e = PushVertex(c[3], tint, u0, v1);
    PushTriangle(a, b, d);
    PushTriangle(a, d, e);
}

}  // namespace engine

/*
 * Turns 2D shapes into one stream of coloured triangles, grouped into batches by texture, image
 * and clip rectangle. Shapes in local space are transformed to output pixels in scratch buffers,
 * culled by bounding box, then given normals and expanded into solid vertices with a transparent
 * rim that does the anti-aliasing. Convex fills also leave a ring record with their index and
 * vertex ranges. Scale, cull rectangle and clips are state that later calls read, so they must be
 * set before the shapes they apply to, and a batch must be open before indices are added.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Clamps first, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and values outside 0 to 1
// cannot wrap around in the byte.
uint8_t Channel(float v) { return uint8_t(Clamp01(v) * 255.f + 0.5f); }

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area; its sign tells the winding in whatever axis convention the points use.
float SignedArea2(std::span<const Vec2> p) {
    // Shoelace sum. The unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, twice its
    // area and positive.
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
        // For a path of positive area, an edge running along (1,0) gets (0,-1), which points out
        // of the shape; `orientation` flips this for the other winding.
        return Vec2{d.y, -d.x} * orientation;
    };
    Vec2 previous = edgeNormal(n - 1);
    for (size_t i = 0; i < n; ++i) {
        Vec2 next = edgeNormal(i);
        // Dividing the mean normal by its squared length gives the miter. At a right angle between
        // (0,-1) and (1,0) the mean is (0.5,-0.5) with squared length 0.5, so the result is (1,-1)
        // and both edges move by exactly 1. `maxMiter` caps the factor, so a sharp corner does not
        // shoot out into a long spike.
        Vec2 m = (previous + next) * 0.5f;
        float d2 = m.x * m.x + m.y * m.y;
        // Opposite edges (a hairpin) have no miter; fall back to the next edge's normal.
        out[i] = d2 > 1e-6f ? m * std::min(1.f / d2, maxMiter) : next;
        previous = next;
    }
}

// Like ClosedNormals, but the two ends take the normal of their only edge, and the side depends on
// the direction of travel since an open path has no outside. Needs at least two points, which
// StrokeOut checks.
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

// Curve subdivision: enough segments that the chord strays at most this far from the curve.
// The anti-aliasing rim is a pixel wide, so a few tenths of a pixel do not show.
constexpr float kCurveTolerance = 0.4f;  // pixels

int ArcSegments(float radiusPixels, float arcRadians) {
    if (radiusPixels <= kCurveTolerance) return 1;
    // Solves r * (1 - cos(step / 2)) = tolerance for the angle of one chord. For a radius of 10
    // pixels, acos(0.96) * 2 is about 0.57 radians, so a quarter circle takes ceil(2.77) = 3
    // segments.
    float step = 2.f * std::acos(std::max(0.f, 1.f - kCurveTolerance / radiusPixels));
    return std::clamp(int(std::ceil(arcRadians / std::max(step, 1e-3f))), 1, 64);
}

// `segments` chords from angle `start` over `sweep`, both ends included (segments + 1 points),
// by rotating one step at a time instead of a cos/sin per point.
void ArcPoints(std::vector<Vec2>& out, Vec2 c, Vec2 radii, float start, float sweep, int segments) {
    const float step = sweep / float(segments);
    const float cs = std::cos(step), sn = std::sin(step);
    float x = std::cos(start), y = std::sin(start);
    for (int i = 0; i <= segments; ++i) {
        out.push_back({c.x + x * radii.x, c.y + y * radii.y});
        // The new x is held back because the next line still needs the old one; overwriting it
        // early would distort the rotation.
        float nx = x * cs - y * sn;
        y = x * sn + y * cs;
        x = nx;
    }
}

}  // namespace

// Drops the recorded content and the clip stack but leaves the output scale and cull rectangle as
// they were.
void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    rings_.clear();
    pictures_.clear();
    items_.clear();
    clips_.clear();
}

// Zero, negative, infinite and NaN scales all fall back to 1, since NaN fails the comparison too.
void DrawList::SetOutputScale(float scale) { scale_ = scale > 0.f && std::isfinite(scale) ? scale : 1.f; }

// The rectangle is stored already multiplied by the current scale, so SetOutputScale has to come
// first; a later scale change does not update it.
void DrawList::SetCullRect(Rect r) {
    cull_ = true;
    cullLo_ = Vec2{r.x, r.y} * scale_;
    cullHi_ = Vec2{r.x + r.w, r.y + r.h} * scale_;
}

// Scales the translation along with the linear part, so points put through the result land
// directly in output pixels.
Affine2 DrawList::ToOutput(const Affine2& m) const {
    if (scale_ == 1.f) return m;
    return {m.a * scale_, m.b * scale_, m.c * scale_, m.d * scale_, m.tx * scale_, m.ty * scale_};
}

// Returns the caller's own points at scale 1, otherwise a view of `scaled_` that holds only until
// the next call overwrites it.
std::span<const Vec2> DrawList::Scaled(std::span<const Vec2> p) {
    if (scale_ == 1.f) return p;
    scaled_.resize(p.size());
    for (size_t i = 0; i < p.size(); ++i) scaled_[i] = p[i] * scale_;
    return scaled_;
}

bool DrawList::CulledPixels(std::span<const Vec2> p, float margin) const {
    // With no cull rectangle, or no points, nothing is culled. Otherwise the bounding box is
    // tested after growing it by `margin`, which must cover whatever the caller draws beyond the
    // points, such as rim, feather or stroke width.
    if (!cull_ || p.empty()) return false;
    Vec2 lo = p[0], hi = p[0];
    for (Vec2 q : p) {
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    return CulledOut(lo - Vec2{margin, margin}, hi + Vec2{margin, margin});
}

uint32_t DrawList::PushVertex(Vec2 p, Color c, float u, float v) {
    vertices_.push_back({p.x, p.y, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), u, v});
    return uint32_t(vertices_.size() - 1);
}

// Counts the indices into the last batch, so BeginBatch must have been called first; with no
// batch, back() is undefined.
void DrawList::PushTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices_.push_back(int(a));
    indices_.push_back(int(b));
    indices_.push_back(int(c));
    batches_.back().indexCount += 3;
}

void DrawList::BeginBatch(SDL_Texture* texture, const TextImage* image) {
    const bool clipped = !clips_.empty();
    const Rect clip = clipped ? clips_.back() : Rect{};
    // Compares with the last batch alone, which keeps drawing order: two solid shapes in a row
    // share a batch, but a textured quad between them splits them. Clip rectangles are compared
    // only when clipping is on.
    auto same = [&](const Batch& b) {
        return b.texture == texture && b.image == image && b.clipped == clipped &&
               (!clipped || (b.clip.x == clip.x && b.clip.y == clip.y && b.clip.w == clip.w && b.clip.h == clip.h));
    };
    if (batches_.empty() || !same(batches_.back())) batches_.push_back({texture, image, uint32_t(indices_.size()), 0, clipped, clip});
}

void DrawList::PushClipRect(Rect r) {
    // Clips are kept in output pixels and each is cut to the one below it, so a nested clip can
    // only shrink. Pushing (80,80,50,50) inside (0,0,100,100) stores (80,80,20,20); rectangles
    // that do not meet store a zero width or height.
    r = {r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
        r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clips_.push_back(r);
}

void DrawList::PopClipRect() {
    if (!clips_.empty()) clips_.pop_back();
}

namespace {

// Adds `base` to `count` indices, four at a time (still sprites append their geometry every
// frame: this is most of what that costs).
void Rebase(int* p, size_t count, int base) {
    using I4 = int32_t __attribute__((vector_size(16)));
    // memcpy loads and stores the blocks because `p + i` need not be aligned to 16 bytes. Ten
    // indices take two blocks of four, and the plain loop does the last two.
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        I4 v;
        std::memcpy(&v, p + i, sizeof v);
        v += base;
        std::memcpy(p + i, &v, sizeof v);
    }
    for (; i < count; ++i) p[i] += base;
}

}  // namespace

// Copies the vertices in one go and shifts each index by the number of vertices already here:
// after 100 vertices, index 3 becomes 103. Batches are reopened under this list's current clip,
// not the clip they were recorded with, and the other list's picture records are not carried over.
// `other` must be a different list, since the inserts read its vectors while growing this one's.
void DrawList::Append(const DrawList& other) {
    const uint32_t vertexBase = uint32_t(vertices_.size());
    const uint32_t indexBase = uint32_t(indices_.size());
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    for (const Batch& b : other.batches_) {
        BeginBatch(b.texture, b.image);  // before its indices: a new batch starts at the end of the list
        const size_t at = indices_.size(), count = b.indexCount;
        const int* in = other.indices_.data() + b.firstIndex;
        indices_.insert(indices_.end(), in, in + count);
        Rebase(indices_.data() + at, count, int(vertexBase));
        batches_.back().indexCount += b.indexCount;
    }
    rings_.reserve(rings_.size() + other.rings_.size());
    // Shifting by one index base is enough because the batches above were copied in order, so the
    // other list's indices lie here in one unbroken run.
    for (Ring r : other.rings_) {
        r.firstIndex += indexBase;
        r.firstVertex += vertexBase;
        rings_.push_back(r);
    }
}

void DrawList::AppendPicture(const DrawList& other, std::shared_ptr<CachedPicture> picture, uint64_t version) {
    // The geometry is appended in every case; only a list with a single solid, unclipped batch and
    // no pictures of its own is also recorded as a picture, and only when a cache object was
    // passed.
    const bool plain = other.batches_.size() == 1 && !other.batches_[0].texture && !other.batches_[0].image &&
                       !other.batches_[0].clipped &&
                       other.pictures_.empty() && picture;
    // Taken before Append, which moves the ends of both vectors; read afterwards, they would point
    // past the picture's own range.
    const uint32_t firstIndex = uint32_t(indices_.size()), firstVertex = uint32_t(vertices_.size());
    Append(other);
    if (plain && !other.indices_.empty())
        pictures_.push_back({firstIndex, uint32_t(other.indices_.size()), firstVertex, uint32_t(other.vertices_.size()),
                             version, std::move(picture)});
}

// The square root of the area scale, a single figure for uneven transforms: scaling by 2 and 8
// gives 4. The absolute value lets mirrored transforms work.
float DrawList::PixelScale(const Affine2& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

// --- path builders -------------------------------------------------------------------

void DrawList::RoundedRectPath(std::vector<Vec2>& out, Vec2 c, Vec2 size, float r, float ppu) {
    out.clear();
    Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    // The radius is limited to half the shorter side, so opposite corners cannot overlap; a
    // negative radius becomes 0.
    r = std::clamp(r, 0.f, std::min(h.x, h.y));
    // A corner under half a pixel would not show, so four plain points do. They run the same way
    // round as the arcs below, giving a positive signed area in both cases.
    if (r * ppu < 0.5f) {
        out.insert(out.end(), {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}});
        return;
    }
    int seg = ArcSegments(r * ppu, kPi * 0.5f);
    const float same = r * 1e-3f;
    // Corner centres in path order, each followed by a quarter turn starting at -90 degrees. With
    // size 10 by 4 and radius 2, the first two centres are both (3,0) from the middle, so one arc
    // ends where the next begins, at (5,0), and the repeat is dropped.
    const Vec2 centers[4] = {{c.x + h.x - r, c.y - h.y + r}, {c.x + h.x - r, c.y + h.y - r},
                             {c.x - h.x + r, c.y + h.y - r}, {c.x - h.x + r, c.y - h.y + r}};
    for (int k = 0; k < 4; ++k) {
        size_t first = out.size();
        ArcPoints(out, centers[k], {r, r}, -kPi * 0.5f + float(k) * kPi * 0.5f, kPi * 0.5f, seg);
        // Where the arc is a full half side, neighbouring corners meet; skip the duplicate.
        // (The arcs are stepped by rotation, so compare with a tolerance relative to the radius.)
        if (first > 0 && Vec2::Distance(out[first - 1], out[first]) < same) out.erase(out.begin() + std::ptrdiff_t(first));
    }
    if (out.size() > 1 && Vec2::Distance(out.front(), out.back()) < same) out.pop_back();
}

void DrawList::EllipsePath(std::vector<Vec2>& out, Vec2 c, Vec2 radii, float ppu) {
    out.clear();
    // The larger radius decides the segment count, so a flat ellipse stays smooth along its long
    // axis. At least six points keep a tiny one from collapsing to a single chord.
    float rmax = std::max(std::fabs(radii.x), std::fabs(radii.y));
    int n = std::clamp(ArcSegments(rmax * ppu, 2.f * kPi), 6, 160);
    ArcPoints(out, c, radii, 0.f, 2.f * kPi, n);
    out.pop_back();  // the closing point repeats the first
}

void DrawList::CapsulePath(std::vector<Vec2>& out, Vec2 a, Vec2 b, float width, float ppu) {
    out.clear();
    float r = std::fabs(width) * 0.5f;
    Vec2 d = b - a;
    float len = d.Length();
    // A zero-length capsule has no direction, so angle 0 is used and the two half turns form a
    // circle.
    float base = len > 1e-6f ? std::atan2(d.y, d.x) : 0.f;
    // One segment would join the two sides straight across and give a flat end; two is the least
    // that puts a point at the tip.
    int seg = std::max(2, ArcSegments(r * ppu, kPi));
    // End b: from -90° to +90° around the direction; end a: the other half.
    ArcPoints(out, b, {r, r}, base - kPi * 0.5f, kPi, seg);
    ArcPoints(out, a, {r, r}, base + kPi * 0.5f, kPi, seg);
    if (len <= 1e-6f) {  // a circle: the two halves already close it; drop the repeats
        out.erase(std::unique(out.begin(), out.end(), [r](Vec2 p, Vec2 q) { return Vec2::Distance(p, q) < r * 1e-3f; }),
                  out.end());
        if (out.size() > 1 && Vec2::Distance(out.front(), out.back()) < r * 1e-3f) out.pop_back();
    }
}

// --- pixel-space primitives ------------------------------------------------------------

void DrawList::PushRing(std::span<const Vec2> p, std::span<const Color> colors, float offset, float feather,
                        float alphaScale) {
    // Writes two vertices per point: the even one solid and slightly inside the edge, the odd one
    // transparent and slightly outside, further out by `feather`. `normals_` must already hold the
    // normals of this same path, and the caller adds the indices.
    const size_t n = p.size();
    const float inner = offset - kAntiAliasWidth * 0.5f;
    const float outer = offset + kAntiAliasWidth * 0.5f + std::max(0.f, feather);
    const size_t first = vertices_.size();
    vertices_.resize(first + 2 * n);
    Vertex* v = vertices_.data() + first;
    Vertex solid{}, clear{};
    auto pack = [&](Color c, Vertex& in, Vertex& out) {
        // Both vertices keep the same colour and only the alpha drops to 0, so the rim fades out
        // without shifting towards black.
        in.r = out.r = Channel(c.r);
        in.g = out.g = Channel(c.g);
        in.b = out.b = Channel(c.b);
        in.a = Channel(c.a * alphaScale);
        out.a = 0;
        in.u = in.v = out.u = out.v = 0.f;
    };
    // One colour per point is used only when the counts match; otherwise the first colour covers
    // the whole shape, so `colors` must not be empty.
    const bool perPoint = colors.size() == n && n > 1;
    if (!perPoint) pack(colors[0], solid, clear);
    for (size_t i = 0; i < n; ++i) {
        if (perPoint) pack(colors[i], solid, clear);
        Vec2 m = normals_[i];
        solid.x = p[i].x + m.x * inner;
        solid.y = p[i].y + m.y * inner;
        clear.x = p[i].x + m.x * outer;
        clear.y = p[i].y + m.y * outer;
        v[2 * i] = solid;
        v[2 * i + 1] = clear;
    }
}

void DrawList::ConvexRingIndices(uint32_t base, uint32_t n) {
    const size_t first = indices_.size();
    // A fan of n - 2 triangles over the solid vertices plus two triangles per edge for the rim: a
    // quad takes 3 * 2 + 6 * 4 = 30 indices. `n` must be at least 3, because the unsigned
    // subtraction would wrap below 2.
    const size_t count = 3 * (size_t(n) - 2) + 6 * size_t(n);
    indices_.resize(first + count);
    int* out = indices_.data() + first;
    for (uint32_t i = 1; i + 1 < n; ++i) {
        *out++ = int(base);
        *out++ = int(base + 2 * i);
        *out++ = int(base + 2 * (i + 1));
    }
    for (uint32_t i = 0; i < n; ++i) {
        // The last edge wraps to point 0 and closes the rim. Each edge's quad joins the solid pair
        // (even offsets) to the transparent pair (odd offsets).
        uint32_t j = i + 1 == n ? 0 : i + 1;
        int in0 = int(base + 2 * i), out0 = in0 + 1, in1 = int(base + 2 * j), out1 = in1 + 1;
        out[0] = in0, out[1] = in1, out[2] = out1;
        out[3] = in0, out[4] = out1, out[5] = out0;
        out += 6;
    }
    // The indices were written directly rather than through PushTriangle, so the batch count has
    // to be raised here.
    batches_.back().indexCount += uint32_t(count);
    // The vertical extent covers the rim as well as the solid part; `top` is the smallest y and
    // `bottom` the largest.
    float top = vertices_[base].y, bottom = top;
    for (const Vertex* v = vertices_.data() + base, *end = v + 2 * size_t(n); v < end; ++v)
        top = std::min(top, v->y), bottom = std::max(bottom, v->y);
    rings_.push_back({uint32_t(first), uint32_t(count), base, n, top, bottom});
}

// Expects a convex path, since a fan from the first vertex would cover the notches of a concave
// one; FillPolygonOut sorts that out. Too few points, culled shapes and near-zero areas return
// before BeginBatch, so they leave no empty batch.
void DrawList::FillConvexOut(std::span<const Vec2> p, std::span<const Color> colors, float feather) {
    const size_t n = p.size();
    if (n < 3 || colors.empty()) return;
    if (CulledPixels(p, kAntiAliasWidth + std::max(0.f, feather))) return;
    float area = SignedArea2(p);
    if (std::fabs(area) < 1e-6f) return;
    ClosedNormals(p, area > 0 ? 1.f : -1.f, 4.f, normals_);
    BeginBatch(nullptr);
    const uint32_t base = uint32_t(vertices_.size());
    PushRing(p, colors, 0.f, feather);
    ConvexRingIndices(base, uint32_t(n));
}

namespace {
bool IsConvex(std::span<const Vec2> p, float orientation) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        // A corner that turns against the winding makes the shape concave. The small tolerance
        // lets straight runs and rounding noise pass as convex.
        if (Cross(b - a, c - b) * orientation < -1e-6f) return false;
    }
    return true;
}
}  // namespace

void DrawList::FillOutlinedOut(std::span<const Vec2> p, std::span<const Color> colors, float width, Color outline,
                               float feather) {
    const size_t n = p.size();
    if (n < 3 || colors.empty()) return;
    // With no visible outline this is a plain fill in the first colour.
    if (width <= 0.f || outline.a <= 0.f) {
        FillPolygonOut(p, colors[0], feather);
        return;
    }
    if (CulledPixels(p, width + kAntiAliasWidth + std::max(0.f, feather))) return;
    float area = SignedArea2(p);
    if (std::fabs(area) < 1e-6f) return;
    const float s = area > 0 ? 1.f : -1.f;
    // For width 4 the stroke is 4.5 wide with its centre 1.75 outside the edge, so it reaches from
    // 0.5 inside to 4 outside. It goes in before the fill, which then covers the inner overlap.
    if (!IsConvex(p, s)) {
        // The band starts half a pixel under the fill's edge, so no seam shows.
        StrokeOut(p, true, width + 0.5f, outline, (width - 0.5f) * 0.5f);
        FillPolygonOut(p, colors[0], feather);
        return;
    }
    // Outlines thinner than a pixel keep a one-pixel footprint and lose alpha instead.
    float alphaScale = 1.f;
    if (width < 1.f) {
        // An outline 0.4 pixels wide becomes one pixel at 40 percent of its alpha.
        alphaScale = width;
        width = 1.f;
    }
    ClosedNormals(p, s, 4.f, normals_);
    BeginBatch(nullptr);
    uint32_t base = uint32_t(vertices_.size());
    // The outline is a whole larger shape, pushed out by `width`, and the fill is drawn over it,
    // so the order of the two rings matters. Both use the same `normals_`, and only the outer one
    // takes the feather.
    PushRing(p, std::span<const Color>(&outline, 1), width, feather, alphaScale);
    ConvexRingIndices(base, uint32_t(n));
    // Read again because the outline ring has just added 2n vertices.
    base = uint32_t(vertices_.size());
    PushRing(p, colors, 0.f, 0.f);
    ConvexRingIndices(base, uint32_t(n));
}

void DrawList::FillPolygonOut(std::span<const Vec2> p, Color color, float feather) {
    const size_t n = p.size();
    if (n < 3) return;
    if (CulledPixels(p, kAntiAliasWidth + std::max(0.f, feather))) return;
    float area = SignedArea2(p);
    if (std::fabs(area) < 1e-6f) return;
    const float s = area > 0 ? 1.f : -1.f;
    // Convex shapes take the fan, which needs no ear search and records a ring; the ear-clipped
    // path below records none.
    if (IsConvex(p, s)) {
        FillConvexOut(p, std::span<const Color>(&color, 1), feather);
        return;
    }

    ClosedNormals(p, s, 4.f, normals_);
    BeginBatch(nullptr);
    const uint32_t base = uint32_t(vertices_.size());
    PushRing(p, std::span<const Color>(&color, 1), 0.f, feather);
    // Ear clipping on the original outline; the triangles use the inset vertices.
    ears_.resize(n);
    for (uint32_t i = 0; i < n; ++i) ears_[i] = i;
    // Points on the ear's edges count as inside: a reflex vertex touching the diagonal would
    // otherwise let the ear cover a notch.
    auto inside = [](Vec2 q, Vec2 a, Vec2 b, Vec2 c, float sign) {
        // A point that coincides with an ear corner does not block it, so outlines that touch
        // themselves at a vertex can still be clipped.
        if (q == a || q == b || q == c) return false;
        return Cross(b - a, q - a) * sign >= 0 && Cross(c - b, q - b) * sign >= 0 && Cross(a - c, q - c) * sign >= 0;
    };
    // Counts corners tried in a row without finding an ear. Once it reaches the number left, a
    // full round has failed and the loop ends instead of spinning on a self-crossing outline.
    size_t guard = 0;
    size_t i = 0;
    while (ears_.size() > 3 && guard < ears_.size()) {
        size_t m = ears_.size();
        uint32_t ia = ears_[(i + m - 1) % m], ib = ears_[i % m], ic = ears_[(i + 1) % m];
        Vec2 a = p[ia], b = p[ib], c = p[ic];
        // Only a corner turning with the winding can be an ear; reflex and straight corners are
        // passed over.
        bool ear = Cross(b - a, c - b) * s > 1e-9f;
        for (size_t k = 0; ear && k < m; ++k) {
            uint32_t v = ears_[k];
            if (v != ia && v != ib && v != ic && inside(p[v], a, b, c, s)) ear = false;
        }
        if (ear) {
            PushTriangle(base + 2 * ia, base + 2 * ib, base + 2 * ic);
            // Removing the tip leaves `i` on the following corner, so it advances only when it has
            // run off the end.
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
    // The rim uses the original outline, not the clipped remainder, with the same even and odd
    // vertex layout as ConvexRingIndices.
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t j = (k + 1) % uint32_t(n);
        uint32_t in0 = base + 2 * k, out0 = in0 + 1, in1 = base + 2 * j, out1 = in1 + 1;
        PushTriangle(in0, in1, out1);
        PushTriangle(in0, out1, out0);
    }
}

void DrawList::StrokeOut(std::span<const Vec2> p, bool closed, float width, Color color, float outset) {
    const size_t n = p.size();
    if (n < 2 || width <= 0.f) return;
    if (CulledPixels(p, std::fabs(outset) + width + kAntiAliasWidth)) return;
    float orientation = 1.f;
    if (closed) {
        if (n < 3) return;
        float area = SignedArea2(p);
        // Makes a positive `outset` move a closed stroke outward whichever way the path winds.
        // Open paths keep the side given by their direction.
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
    // The fade is centred on the nominal edge: solid ends half the anti-alias width inside `width
    // / 2`, and transparent begins the same distance outside it.
    const float half = width * 0.5f - kAntiAliasWidth * 0.5f;
    const float fringe = half + kAntiAliasWidth;
    BeginBatch(nullptr);
    const uint32_t base = uint32_t(vertices_.size());
    const Vertex solid{0, 0, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a), 0, 0};
    Vertex clear = solid;
    clear.a = 0;
    vertices_.resize(base + 4 * n);
    Vertex* v = vertices_.data() + base;
    auto put = [](Vertex t, Vec2 at) {
        t.x = at.x;
        t.y = at.y;
        return t;
    };
    // Four vertices per point, across the line: transparent, solid, solid, transparent. The three
    // bands between them are the two fades and the solid middle.
    for (size_t i = 0; i < n; ++i) {
        Vec2 m = normals_[i];
        Vec2 c = p[i] + m * outset;
        *v++ = put(clear, c + m * fringe);
        *v++ = put(solid, c + m * half);
        *v++ = put(solid, c - m * half);
        *v++ = put(clear, c - m * fringe);
    }
    // A band narrower than the two fringes has no solid middle strip.
    const uint32_t firstBand = 0, lastBand = 3;
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        // The modulo joins the last point of a closed path to the first; an open path has one
        // segment fewer and never wraps.
        uint32_t a = base + 4 * uint32_t(i), b = base + 4 * uint32_t((i + 1) % n);
        for (uint32_t k = firstBand; k < lastBand; ++k) {
            if (k == 1 && half <= 0.f) continue;
            PushTriangle(a + k, b + k, b + k + 1);
            PushTriangle(a + k, b + k + 1, a + k + 1);
        }
    }
}

// The Pixels methods take logical pixels, so lengths such as feather, width and outset are scaled
// along with the points.
void DrawList::FillConvexPixels(std::span<const Vec2> p, std::span<const Color> colors, float feather) {
    FillConvexOut(Scaled(p), colors, feather * scale_);
}

void DrawList::FillPolygonPixels(std::span<const Vec2> p, Color color, float feather) {
    FillPolygonOut(Scaled(p), color, feather * scale_);
}

void DrawList::StrokePixels(std::span<const Vec2> p, bool closed, float width, Color color, float outset) {
    StrokeOut(Scaled(p), closed, width * scale_, color, outset * scale_);
}

void DrawList::FillOutlinedPixels(std::span<const Vec2> p, std::span<const Color> colors, float width, Color outline,
                                  float feather) {
    FillOutlinedOut(Scaled(p), colors, width * scale_, outline, feather * scale_);
}

// --- local-space shapes -----------------------------------------------------------------

void DrawList::AddConvexPolygon(std::span<const Vec2> points, const Affine2& m, Color color, float feather) {
    AddConvexPolygon(points, m, std::span<const Color>(&color, 1), feather);
}

void DrawList::AddConvexPolygon(std::span<const Vec2> points, const Affine2& toPixels, std::span<const Color> colors,
                                float feather) {
    // `feather` is multiplied by the output scale alone, so a soft edge keeps its pixel width
    // however large the transform makes the shape.
    const Affine2 m = ToOutput(toPixels);
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    FillConvexOut(pixels_, colors, feather * scale_);
}

void DrawList::AddPolygon(std::span<const Vec2> points, const Affine2& toPixels, Color color, float feather) {
    const Affine2 m = ToOutput(toPixels);
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    FillPolygonOut(pixels_, color, feather * scale_);
}

void DrawList::AddRect(Vec2 center, Vec2 size, const Affine2& m, Color color) {
    AddRoundedRect(center, size, 0.f, m, color);
}

void DrawList::AddRoundedRect(Vec2 center, Vec2 size, float r, const Affine2& m, Color color) {
    // The path is built in local units, but its detail follows its final size in output pixels. It
    // lives in `path_` because AddConvexPolygon fills `pixels_` while still reading it.
    RoundedRectPath(path_, center, size, r, PixelScale(m) * scale_);
    AddConvexPolygon(path_, m, color);
}

void DrawList::AddEllipse(Vec2 center, Vec2 radii, const Affine2& m, Color color, float feather) {
    EllipsePath(path_, center, radii, PixelScale(m) * scale_);
    AddConvexPolygon(path_, m, color, feather);
}

void DrawList::AddGradientRect(Vec2 center, Vec2 size, float r, const Affine2& m, Color top, Color bottom, bool yUp) {
    RoundedRectPath(path_, center, size, r, PixelScale(m) * scale_);
    float h = std::fabs(size.y);
    colors_.clear();
    // One colour for each path point, in the same order, which is what makes PushRing colour them
    // separately.
    for (Vec2 q : path_) {
        // With the centre at 0 and height 10, y = -5 gives 0 and y = 5 gives 1. When y points down
        // the value is flipped, so `top` still lands on the upper edge; a flat shape uses 0.
        float t = h > 1e-6f ? (q.y - (center.y - h * 0.5f)) / h : 0.f;  // 0 at lowest y, 1 at highest
        if (!yUp) t = 1.f - t;
        colors_.push_back(Color::Lerp(bottom, top, Clamp01(t)));
    }
    AddConvexPolygon(path_, m, std::span<const Color>(colors_), 0.f);
}

void DrawList::AddSoftShadow(Vec2 center, Vec2 radii, float blurPixels, const Affine2& m, Color color) {
    // Shrink the solid core by half the blur so the blob keeps its nominal size.
    float ppu = std::max(PixelScale(m), 1e-6f);
    // Converts half the blur from pixels to local units. With radius 20, blur 10 and one pixel per
    // unit, the core is 15 and the fade ends near 25, centred on 20. The core never falls below a
    // quarter of the radius, however large the blur.
    float shrink = blurPixels * 0.5f / ppu;
    Vec2 core{std::max(std::fabs(radii.x) - shrink, std::fabs(radii.x) * 0.25f),
              std::max(std::fabs(radii.y) - shrink, std::fabs(radii.y) * 0.25f)};
    EllipsePath(path_, center, core, ppu * scale_);
    AddConvexPolygon(path_, m, color, blurPixels);
}

void DrawList::AddOutline(std::span<const Vec2> points, const Affine2& toPixels, float widthPixels, Color color,
                          float outset) {
    const Affine2 m = ToOutput(toPixels);
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    // The width is in logical pixels and ignores the transform's zoom, unlike AddPolyline.
    StrokeOut(pixels_, true, widthPixels * scale_, color, outset * scale_);
}

void DrawList::AddPolyline(std::span<const Vec2> points, float width, const Affine2& toPixels, Color color) {
    const Affine2 m = ToOutput(toPixels);
    pixels_.clear();
    for (Vec2 q : points) pixels_.push_back(m.Apply(q));
    // The width is in local units. `m` already includes the output scale, so multiplying by
    // `scale_` again would count it twice.
    StrokeOut(pixels_, false, width * PixelScale(m), color, 0.f);
}

void DrawList::AddTexturedQuad(SDL_Texture* texture, const Vec2 corners[4], Color tint, float u0, float v0, float u1,
                               float v1) {
    PushQuad(texture, nullptr, corners, tint, u0, v0, u1, v1);
}

void DrawList::AddImageQuad(const TextImage* image, const Vec2 corners[4], Color tint) {
    PushQuad(nullptr, image, corners, tint, 0, 0, 1, 1);
}

void DrawList::PushQuad(SDL_Texture* texture, const TextImage* image, const Vec2 corners[4], Color tint, float u0,
                        float v0, float u1, float v1) {
    // Corners go round the quad starting at (u0,v0), then (u1,v0), (u1,v1) and (u0,v1), and the
    // split runs from the first to the third. Quads get no rim, so the cull margin is 0.
    const std::span<const Vec2> c = Scaled(std::span<const Vec2>(corners, 4));
    if (CulledPixels(c, 0.f)) return;
    BeginBatch(texture, image);
    uint32_t a = PushVertex(c[0], tint, u0, v0);
    uint32_t b = PushVertex(c[1], tint, u1, v0);
    uint32_t d = PushVertex(c[2], tint, u1, v1);
    uint32_t e = PushVertex(c[3], tint, u0, v1);
    PushTriangle(a, b, d);
    PushTriangle(a, d, e);
}

}  // namespace engine

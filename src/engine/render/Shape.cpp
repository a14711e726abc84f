/*
 * Makes shapes, measures and hit-tests them, turns them into draw-list strokes and fills, and
 * reads them from JSON. A shape is described around its own origin; one transform holds its
 * rotation and offset, which Bounds applies, Contains inverts and AddShape joins to the caller's
 * transform. Sizes, points and line width are in shape units, while outline width and feather are
 * in pixels and do not scale with the shape.
 */
#include "engine/render/Shape.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/render/DrawList.h"

namespace engine {

// --- builders ---------------------------------------------------------------------------

Shape Shape::Rect(Vec2 center, Vec2 size, Color fill) {
    Shape s;
    s.kind = ShapeKind::Rect;
    s.offset = center;
    s.size = size;
    s.fill = fill;
    return s;
}

Shape Shape::RoundedRect(Vec2 center, Vec2 size, float radius, Color fill) {
    Shape s = Rect(center, size, fill);
    s.cornerRadius = radius;
    return s;
}

Shape Shape::Circle(Vec2 center, float radius, Color fill) { return Ellipse(center, {radius * 2, radius * 2}, fill); }

Shape Shape::Ellipse(Vec2 center, Vec2 size, Color fill) {
    Shape s;
    s.kind = ShapeKind::Ellipse;
    s.offset = center;
    s.size = size;
    s.fill = fill;
    return s;
}

// The points are the centres of the round ends, so the length is their distance plus the width:
// (0,0) to (3,4) with width 2 gives offset (1.5,2), size 7 by 2 and a rotation of about 53
// degrees. Points that coincide have no direction, so the rotation is 0.
Shape Shape::Capsule(Vec2 a, Vec2 b, float width, Color fill) {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.offset = (a + b) * 0.5f;
    Vec2 d = b - a;
    s.rotation = d.Length() > 1e-6f ? std::atan2(d.y, d.x) * kRad2Deg : 0.f;
    s.size = {d.Length() + width, width};
    s.fill = fill;
    return s;
}

Shape Shape::Polygon(std::vector<Vec2> points, Color fill) {
    Shape s;
    s.kind = ShapeKind::Polygon;
    s.points = std::move(points);
    s.fill = fill;
    return s;
}

// The line's colour is kept in fill; outlineColor is for the wider stroke AddShape may lay beneath
// it.
Shape Shape::Line(std::vector<Vec2> points, float width, Color color) {
    Shape s;
    s.kind = ShapeKind::Line;
    s.points = std::move(points);
    s.lineWidth = width;
    s.fill = color;
    return s;
}

// The result is of kind Ellipse, so bounds and hit tests use the ellipse's size and leave the blur
// out.
Shape Shape::Shadow(Vec2 center, Vec2 size, float blurPixels, Color color) {
    Shape s = Ellipse(center, size, color);
    s.feather = blurPixels;
    return s;
}

// --- geometry ----------------------------------------------------------------------------

namespace {

// The capsule's axis in shape-local space: from -axis to +axis along x.
float CapsuleHalfAxis(const Shape& s) { return std::max(0.f, (std::fabs(s.size.x) - std::fabs(s.size.y)) * 0.5f); }

// Builds the closed outline (or the polyline for Line) in shape-local units.
void BuildPath(const Shape& s, float ppu, std::vector<Vec2>& out) {
    switch (s.kind) {
        case ShapeKind::Rect: DrawList::RoundedRectPath(out, {}, s.size, s.cornerRadius, ppu); break;
        case ShapeKind::Ellipse: DrawList::EllipsePath(out, {}, s.size * 0.5f, ppu); break;
        case ShapeKind::Capsule: {
            // A size of 7 by 2 gives 2.5, which leaves a radius of 1 for each end. A capsule no
            // longer than it is wide gives 0, and both ends share one centre.
            float h = CapsuleHalfAxis(s);
            DrawList::CapsulePath(out, {-h, 0}, {h, 0}, std::fabs(s.size.y), ppu);
            break;
        }
        case ShapeKind::Polygon:
        case ShapeKind::Line: out = s.points; break;
    }
}

// Projects p onto the line through a and b and clamps to the segment, so a point past an end is
// measured to that end. A segment of almost no length counts as the point a, which avoids dividing
// by zero.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = Vec2::Dot(ab, ab);
    float t = len2 > 1e-12f ? std::clamp(Vec2::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return Vec2::Distance(p, a + ab * t);
}

// The scale stays 1 because size already went into the path; polygons and lines take their points
// as they are and ignore size.
Affine2 ShapeLocal(const Shape& s) { return Affine2::TRS(s.offset, s.rotation, {1, 1}); }

}  // namespace

// The box is in the space the shape is placed in, with outline and feather left out. A 4 by 2 rect
// turned 90 degrees at offset (10,0) gives x 9, y -2, width 2, height 4. Ellipses and capsules use
// the corners of their size box, so when rotated their bounds can be larger than the shape.
Rect Shape::Bounds() const {
    std::vector<Vec2> corners;
    if (kind == ShapeKind::Polygon || kind == ShapeKind::Line) {
        corners = points;
    } else {
        Vec2 h = size * 0.5f;
        corners = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    }
    if (corners.empty()) return {offset.x, offset.y, 0, 0};
    Affine2 m = ShapeLocal(*this);
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 c : corners) {
        Vec2 p = m.Apply(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // The points are only the centre line: (0,0) to (10,0) with width 2 gives x -1, y -1, width
    // 12, height 2.
    if (kind == ShapeKind::Line) {
        lo -= Vec2{lineWidth, lineWidth} * 0.5f;
        hi += Vec2{lineWidth, lineWidth} * 0.5f;
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Moving the point into the shape's own frame lets each case test an unrotated shape at the
// origin. A rect is tested as its full box, whatever its corner radius.
bool Shape::Contains(Vec2 local) const {
    Vec2 p = ShapeLocal(*this).Inverse().Apply(local);
    Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    switch (kind) {
        case ShapeKind::Rect: return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y;
        case ShapeKind::Ellipse:
            // A flat ellipse contains nothing, and has to leave before the division by its half
            // sizes.
            if (h.x <= 0 || h.y <= 0) return false;
            return (p.x * p.x) / (h.x * h.x) + (p.y * p.y) / (h.y * h.y) <= 1.f;
        case ShapeKind::Capsule: {
            float a = CapsuleHalfAxis(*this);
            return DistanceToSegment(p, {-a, 0}, {a, 0}) <= h.y;
        }
        case ShapeKind::Polygon: {
            bool in = false;
            // Casts a ray towards +x and flips at each edge crossed, so an odd count means inside.
            // An edge counts only when its ends lie on different sides of p.y, which skips
            // horizontal edges and keeps the divisor from being zero. With no points j wraps
            // around, but the loop body never runs.
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                Vec2 a = points[i], b = points[j];
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            return in;
        }
        case ShapeKind::Line:
            // Adding to i, not subtracting from size(), keeps an empty list from wrapping around.
            for (size_t i = 0; i + 1 < points.size(); ++i)
                if (DistanceToSegment(p, points[i], points[i + 1]) <= lineWidth * 0.5f) return true;
            return false;
    }
    return false;
}

// --- tessellation -------------------------------------------------------------------------

void AddShape(DrawList& list, const Shape& s, const Affine2& toPixels, Color tint, bool yUp) {
    const Affine2 m = toPixels * ShapeLocal(s);
    const float ppu = DrawList::PixelScale(m);
    // A transform that shrinks the shape to almost nothing leaves no pixels to draw.
    if (ppu <= 1e-6f) return;
    const Color fill = s.fill * tint;
    const Color outline = s.outlineColor * tint;
    const bool hasFill = fill.a > 0.f;
    const bool hasOutline = s.outlineWidth > 0.f && outline.a > 0.f;
    if (!hasFill && !hasOutline) return;

    // Off-screen shapes cost only their bounds.
    {
        Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        auto grow = [&](Vec2 q) {
            Vec2 p = m.Apply(q);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        };
        // The margin is in pixels and covers what is drawn beyond the path. A line adds its whole
        // width, more than the half that lies on either side of its path.
        float margin = std::max(0.f, s.outlineWidth) + std::max(0.f, s.feather) + DrawList::kAntiAliasWidth;
        if (s.kind == ShapeKind::Polygon || s.kind == ShapeKind::Line) {
            for (Vec2 q : s.points) grow(q);
            if (s.kind == ShapeKind::Line) margin += std::fabs(s.lineWidth) * ppu;
        } else {
            Vec2 h{std::fabs(s.size.x) * 0.5f, std::fabs(s.size.y) * 0.5f};
            grow({-h.x, -h.y}), grow({h.x, -h.y}), grow({h.x, h.y}), grow({-h.x, h.y});
        }
        // With no points lo is still above hi, and the shape is dropped here.
        if (lo.x > hi.x || list.Culled(lo - Vec2{margin, margin}, hi + Vec2{margin, margin})) return;
    }

    // Kept per thread, so capacity is reused from shape to shape without threads sharing a buffer.
    thread_local std::vector<Vec2> path, pixels;
    thread_local std::vector<Color> colors;
    BuildPath(s, ppu * list.OutputScale(), path);  // curves split for the pixels they fill
    if (path.size() < 2) return;
    pixels.resize(path.size());
    for (size_t i = 0; i < path.size(); ++i) pixels[i] = m.Apply(path[i]);

    if (s.kind == ShapeKind::Line) {
        float w = s.lineWidth * ppu;
        // The outline goes first and the line covers its middle: a 6 pixel line with an outline of
        // 2 strokes 10 pixels, then 6, leaving 2 on each side.
        if (hasOutline) list.StrokePixels(pixels, false, w + 2.f * s.outlineWidth, outline);
        if (hasFill) list.StrokePixels(pixels, false, w, fill);
        return;
    }
    // Shapes with neither fill nor outline have already left, so here the outline is known to be
    // visible.
    if (!hasFill) {
        list.StrokePixels(pixels, true, s.outlineWidth, outline);
        return;
    }

    // A single colour serves the whole fill; a gradient replaces it with one colour for each path
    // point, in the same order.
    std::span<const Color> fillColors(&fill, 1);
    if (s.gradientBottom && s.kind != ShapeKind::Polygon) {
        const Color bottom = *s.gradientBottom * tint;
        const float h = std::fabs(s.size.y);
        colors.clear();
        // The gradient follows local y, so it turns with the shape. At height 4, y 2 gives 2/4 +
        // 0.5 = 1, the fill colour, and y -2 gives 0, the bottom colour. Where y points down t is
        // reversed, which keeps the bottom colour at the larger y.
        for (Vec2 q : path) {
            float t = h > 1e-6f ? Clamp01(q.y / h + 0.5f) : 1.f;  // 1 at the highest local y
            if (!yUp) t = 1.f - t;
            colors.push_back(Color::Lerp(bottom, fill, t));
        }
        fillColors = colors;
    }
    if (hasOutline) {
        list.FillOutlinedPixels(pixels, fillColors, s.outlineWidth, outline, s.feather);
    } else if (s.kind == ShapeKind::Polygon) {
        // A polygon's points need not be convex, unlike the paths of the other filled kinds, so it
        // has its own fill call.
        list.FillPolygonPixels(pixels, fill, s.feather);
    } else {
        list.FillConvexPixels(pixels, fillColors, s.feather);
    }
}

// --- JSON ---------------------------------------------------------------------------------

Color ColorFromJson(const nlohmann::json& j) {
    if (j.is_string()) {
        std::string t = j.get<std::string>();
        if (!t.empty() && t[0] == '#') t.erase(0, 1);
        // Checked before the conversion because std::stoul would accept a sign or a 0x prefix and
        // stop quietly at a bad character. Eight digits at most also fit 32 bits.
        if ((t.size() != 6 && t.size() != 8) || t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw std::invalid_argument("colour must be #RRGGBB or #RRGGBBAA, got \"" + j.get<std::string>() + "\"");
        uint32_t v = uint32_t(std::stoul(t, nullptr, 16));
        if (t.size() == 6) return Color::Hex(v);
        // The last two digits are alpha: FF000080 gives colour FF0000 and 128/255, about 0.5.
        return Color::Hex(v >> 8, float(v & 0xFF) / 255.f);
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        Color c(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f);
        return c;
    }
    throw std::invalid_argument("colour must be a \"#RRGGBB\" string or an [r, g, b, a] array");
}

namespace {

Vec2 Vec2FromJson(const nlohmann::json& j, const char* key) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw std::invalid_argument(std::string("\"") + key + "\" must be [x, y]");
    return {j[0].get<float>(), j[1].get<float>()};
}

float FloatFromJson(const nlohmann::json& j, const char* key) {
    if (!j.is_number()) throw std::invalid_argument(std::string("\"") + key + "\" must be a number");
    return j.get<float>();
}

}  // namespace

// Fields left out keep the starting shape's values, and unknown keys are ignored.
Shape ShapeFromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::invalid_argument("a shape must be a JSON object");
    Shape s;
    std::string kind = j.value("kind", std::string("rect"));
    if (kind == "rect") s.kind = ShapeKind::Rect;
    else if (kind == "ellipse" || kind == "circle") s.kind = ShapeKind::Ellipse;
    else if (kind == "capsule") s.kind = ShapeKind::Capsule;
    else if (kind == "polygon") s.kind = ShapeKind::Polygon;
    else if (kind == "line") s.kind = ShapeKind::Line;
    else if (kind == "shadow") {
        // Replaces the whole shape, so it has to come before the fields are read; they then
        // override these values.
        s = Shape::Shadow({}, {1, 0.35f});
    } else throw std::invalid_argument("unknown shape kind \"" + kind + "\"");

    if (j.contains("offset")) s.offset = Vec2FromJson(j["offset"], "offset");
    if (j.contains("rotation")) s.rotation = FloatFromJson(j["rotation"], "rotation");
    if (j.contains("size")) s.size = Vec2FromJson(j["size"], "size");
    // Read after size, so radius wins when both are given: 3 makes the size 6 by 6.
    if (j.contains("radius")) {
        float r = FloatFromJson(j["radius"], "radius");
        s.size = {r * 2, r * 2};
    }
    if (j.contains("corner")) s.cornerRadius = FloatFromJson(j["corner"], "corner");
    if (j.contains("points")) {
        if (!j["points"].is_array()) throw std::invalid_argument("\"points\" must be an array of [x, y]");
        s.points.clear();
        for (auto& p : j["points"]) s.points.push_back(Vec2FromJson(p, "points"));
    }
    if (j.contains("lineWidth")) s.lineWidth = FloatFromJson(j["lineWidth"], "lineWidth");
    if (j.contains("fill")) s.fill = ColorFromJson(j["fill"]);
    if (j.contains("gradient")) s.gradientBottom = ColorFromJson(j["gradient"]);
    if (j.contains("outline")) s.outlineColor = ColorFromJson(j["outline"]);
    if (j.contains("outlineWidth")) s.outlineWidth = FloatFromJson(j["outlineWidth"], "outlineWidth");
    if (j.contains("feather")) s.feather = FloatFromJson(j["feather"], "feather");
    // Waits until the points are read, since a polygon or line without any must fail too.
    if ((s.kind == ShapeKind::Polygon && s.points.size() < 3) || (s.kind == ShapeKind::Line && s.points.size() < 2))
        throw std::invalid_argument("\"points\" has too few points for a " + kind);
    return s;
}

}  // namespace engine

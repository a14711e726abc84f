#pragma once
// A declarative vector shape: the look of a sprite, a skeleton attachment or a particle, as data.
//
//   Shape body = Shape::RoundedRect({0, 0.4f}, {0.8f, 0.9f}, 0.2f, Color::Hex(0x3A7BD5));
//   body.outlineWidth = 2;  // pixels
//   AddShape(list, body, ctx.worldToPixels * node.LocalToWorld(), tint);
//
// Units: offset, size, radii, points and lineWidth are local units of the owner's transform
// (world units for sprites); outlineWidth and feather are screen pixels at 540×960, so outlines
// stay crisp whatever the zoom.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace engine {

class DrawList;

enum class ShapeKind {
    Rect,     // size; cornerRadius > 0 rounds it
    Ellipse,  // size = diameters (a circle when equal)
    Capsule,  // size: a pill along x, the round ends are size.y wide
    Polygon,  // points (any simple polygon, either winding)
    Line,     // points as an open polyline, lineWidth wide, flat ends; never filled
};

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    Vec2 offset{};        // centre (Rect, Ellipse, Capsule) or translation of the points
    float rotation = 0;   // degrees, around offset
    Vec2 size{1, 1};
    float cornerRadius = 0;
    std::vector<Vec2> points;
    float lineWidth = 0.1f;

    Color fill = Color(1, 1, 1, 1);           // alpha 0: outline only
    std::optional<Color> gradientBottom;      // Rect/Ellipse/Capsule: fill at the top, this at the bottom
    Color outlineColor = Color::Hex(0x2B2140);
    float outlineWidth = 0;                   // pixels, drawn just outside the fill
    float feather = 0;                        // pixels of extra soft edge (drop shadows, glows)

    // Builders for the common cases.
    static Shape Rect(Vec2 center, Vec2 size, Color fill);
    static Shape RoundedRect(Vec2 center, Vec2 size, float radius, Color fill);
    static Shape Circle(Vec2 center, float radius, Color fill);
    static Shape Ellipse(Vec2 center, Vec2 size, Color fill);
    static Shape Capsule(Vec2 a, Vec2 b, float width, Color fill);  // segment a→b with round ends
    static Shape Polygon(std::vector<Vec2> points, Color fill);
    static Shape Line(std::vector<Vec2> points, float width, Color color);
    // Dark ellipse with a wide soft edge, for the shadow under characters and towers.
    static Shape Shadow(Vec2 center, Vec2 size, float blurPixels = 10.f, Color color = Color(0, 0, 0, 0.28f));

    Shape& WithOutline(float widthPixels, Color color = Color::Hex(0x2B2140)) {
        outlineWidth = widthPixels;
        outlineColor = color;
        return *this;
    }
    Shape& WithGradient(Color bottom) {
        gradientBottom = bottom;
        return *this;
    }

    bool operator==(const Shape&) const = default;

    // Axis-aligned bounds in local units (ignores outline and feather).
    engine::Rect Bounds() const;
    // Whether a local point lies inside the filled area (hit tests).
    bool Contains(Vec2 local) const;
};

// Tessellates one shape: the outline (an expanded fill) first, then the fill on top, both
// anti-aliased. Shapes wholly outside the list's cull rectangle add nothing.
// `yUp` tells which local direction is "top" for gradients (false for interface space).
void AddShape(DrawList& list, const Shape& shape, const Affine2& toPixels, Color tint = Color(1, 1, 1, 1),
              bool yUp = true);

// JSON form, for data-driven attachments:
//   {"kind": "rect", "offset": [0, 0.4], "rotation": 0, "size": [0.8, 0.9], "corner": 0.2,
//    "points": [[0,0],[1,0],[0,1]], "lineWidth": 0.1, "fill": "#3A7BD5", "gradient": "#1D4E9A",
//    "outline": "#2B2140", "outlineWidth": 2, "feather": 0}
// kinds: rect, ellipse, circle (size from "radius"), capsule, polygon, line, shadow.
// Colours: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1. Missing keys keep the defaults.
// Throws std::invalid_argument naming the bad key.
Shape ShapeFromJson(const nlohmann::json& j);
Color ColorFromJson(const nlohmann::json& j);

}  // namespace engine

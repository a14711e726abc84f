#pragma once
// A world sprite made of vector shapes, drawn in its node's space.

#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Shape.h"

namespace engine {

class SpriteRenderer : public Drawable {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::vector<Shape> shapes_) : shapes(std::move(shapes_)) {}

    void Draw(RenderContext& ctx) override;
    // Union of the shapes' bounds in node-local units.
    engine::Rect LocalBounds() const;

    std::vector<Shape> shapes;   // drawn in order, later ones on top
    Color color = Color(1, 1, 1, 1);  // multiplies every shape (alpha fades the whole sprite)
    bool flipX = false;
    bool flipY = false;
};

}  // namespace engine

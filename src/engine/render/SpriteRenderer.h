#pragma once
// A world sprite made of vector shapes, drawn in its node's space.

#include <cstdint>
#include <memory>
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

private:
    // The shapes as tessellated for the last frame, reused while neither they nor the
    // transform, colour or cull rectangle change (props and characters standing still), and
    // drawn by the software fill as one picture. Kept only once a sprite has stood still for
    // a frame, so moving ones pay no copy.
    struct Key {
        float m[6] = {};
        Color tint;
        bool yUp = true;
        bool operator==(const Key&) const = default;
    };
    std::vector<Shape> lastShapes_;
    Key lastKey_;
    bool lastSeen_ = false;  // lastShapes_/lastKey_ hold the previous frame's
    bool cached_ = false;    // cache_ holds the geometry for them
    DrawList cache_;
    // The software fill's picture of cache_, at version_ (bumped with every new cache_).
    std::shared_ptr<DrawList::CachedPicture> picture_;
    uint64_t version_ = 0;
};

}  // namespace engine

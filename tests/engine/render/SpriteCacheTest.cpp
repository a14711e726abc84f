// A sprite reuses its tessellation while it stands still: every frame must still give exactly
// the geometry of tessellating its shapes afresh, through moves, edits and cull changes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SpriteCacheTest : public EngineTest {};

// Sizes are asserted before contents, because the comparisons below read as many elements as want
// has. A failed assertion leaves only this function; the caller goes on with its next step.
void ExpectSameGeometry(const DrawList& got, const DrawList& want, const char* step) {
    ASSERT_EQ(got.Vertices().size(), want.Vertices().size()) << step;
    // Vertices are compared byte for byte, so even a rounding difference in a reused position
    // fails.
    EXPECT_EQ(std::memcmp(got.Vertices().data(), want.Vertices().data(), want.Vertices().size() * sizeof(DrawList::Vertex)),
              0)
        << step;
    EXPECT_EQ(got.Indices(), want.Indices()) << step;
    ASSERT_EQ(got.Batches().size(), want.Batches().size()) << step;
    for (size_t i = 0; i < want.Batches().size(); ++i) {
        EXPECT_EQ(got.Batches()[i].texture, want.Batches()[i].texture) << step;
        EXPECT_EQ(got.Batches()[i].firstIndex, want.Batches()[i].firstIndex) << step << " batch " << i;
        EXPECT_EQ(got.Batches()[i].indexCount, want.Batches()[i].indexCount) << step << " batch " << i;
    }
    ASSERT_EQ(got.Rings().size(), want.Rings().size()) << step;
    for (size_t i = 0; i < want.Rings().size(); ++i) {
        EXPECT_EQ(got.Rings()[i].firstIndex, want.Rings()[i].firstIndex) << step;
        EXPECT_EQ(got.Rings()[i].firstVertex, want.Rings()[i].firstVertex) << step;
        EXPECT_EQ(got.Rings()[i].points, want.Rings()[i].points) << step;
    }
}

}  // namespace

TEST_F(SpriteCacheTest, EveryFrameMatchesFreshTessellation) {
    Node* node = Node::Create("Prop");
    node->SetPosition({1.f, 0.5f, 0});
    auto* sprite = node->AddComponent<SpriteRenderer>(std::vector<Shape>{
        Shape::Shadow({0, -0.05f}, {0.7f, 0.18f}, 6),
        Shape::Circle({0.1f, 0.3f}, 0.2f, Color::Hex(0x3A7BD5)).WithOutline(2),
        Shape::RoundedRect({0, 0.1f}, {0.4f, 0.5f}, 0.1f, Color::Hex(0xF2C14E)).WithGradient(Color::Hex(0xC98A1B)),
        Shape::Polygon({{0, 0}, {0.3f, 0}, {0.3f, 0.3f}, {0.15f, 0.1f}, {0, 0.3f}}, Color::Hex(0x208040))});
    // World units become 60 pixels with y pointing down: the node at (1, 0.5) lands at (200 + 60,
    // 300 - 30) = (260, 270).
    const Affine2 view{60, 0, 0, -60, 200, 300};
    // Captured by reference, so a step can change it. With the later limit of 250, the circle
    // spans about y 240 to 264 and the shadow's centre is at 273, so the sprite is only partly
    // inside.
    Rect cull{0, 0, 540, 960};
    // Each step changes something (or nothing) before the frame is drawn.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"first frame", [] {}},
        {"still", [] {}},
        {"still again", [] {}},
        {"moved", [&] { node->SetPosition({1.5f, 0.5f, 0}); }},
        {"still after the move", [] {}},
        {"still", [] {}},
        {"recoloured shape", [&] { sprite->shapes[1].fill = Color::Hex(0xE04040); }},
        {"still", [] {}},
        {"point moved", [&] { sprite->shapes[3].points[3].y = 0.2f; }},
        {"still", [] {}},
        {"sprite faded", [&] { sprite->color = Color(1, 1, 1, 0.5f); }},
        {"still", [] {}},
        {"flipped", [&] { sprite->flipX = true; }},
        {"still", [] {}},
        {"cull rect moved over part of it", [&] { cull = {0, 0, 540, 250}; }},
        {"still", [] {}},
        {"shape added", [&] { sprite->shapes.push_back(Shape::Circle({}, 0.05f, Color::Hex(0xFFFFFF))); }},
        {"still", [] {}},
    };
    DrawList got, want;
    std::vector<Vec2> corners{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    int frame = 0;
    for (const auto& [name, change] : steps) {
        change();
        for (DrawList* l : {&got, &want}) {
            l->Clear();
            l->SetCullRect(cull);
            // Something before it: a plain fill every frame, a textured quad every other one.
            l->AddCircle({5, 5}, 3, Affine2{}, Color::Hex(0x102030));
            // The extra quad shifts where the sprite's vertices and indices start from one frame
            // to the next, so a still sprite cannot pass by repeating old offsets. The address of
            // frame serves only as a texture identity.
            if (frame % 2) l->AddTexturedQuad(reinterpret_cast<SDL_Texture*>(&frame), corners.data(), Color());
        }
        RenderContext ctx{got, nullptr, view, 60.f};
        // Got goes through the sprite, which may reuse earlier work; want is built from the shapes
        // again on every frame.
        sprite->Draw(ctx);
        Affine2 m = node->LocalToWorld();
        // The mirror is multiplied on the right, so it acts on shape coordinates before the node
        // places them: (0.1, 0.3) becomes (-0.1, 0.3), and the node's position is not mirrored.
        if (sprite->flipX) m = m * Affine2::TRS({}, 0, {-1.f, 1.f});
        for (const Shape& s : sprite->shapes) AddShape(want, s, view * m, sprite->color);
        ExpectSameGeometry(got, want, name);
        ++frame;
    }
}

// Sprites standing still are drawn by the software fill once into a picture and composited
// from it afterwards: every frame must look like drawing their shapes afresh (to the rounding
// of the composite), through edits, moves and clips, and the same on any number of threads.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr int kW = 200, kH = 160;
// Maps world (x, y) to pixel (20 + 40x, 150 - 40y), so y turns over: the first sprite, at (0.2,
// 0.4), lands on pixel (28, 134).
const Affine2 kView{40, 0, 0, -40, 20, 150};

// The angle only swings the circle sideways, so sprites built from different values differ in
// shape. The order matters to the test, whose steps recolour `shapes[2]`, the rounded rectangle.
// The shadow and the 0.6 alpha capsule supply the see-through pixels where compositing can round
// differently from direct drawing.
std::vector<Shape> Character(float a) {
    return {Shape::Shadow({0, -0.05f}, {0.7f, 0.18f}, 6),
            Shape::Circle({0.25f * std::cos(a), 0.4f}, 0.18f, Color::Hex(0x3A7BD5)).WithOutline(2),
            Shape::RoundedRect({0, 0.2f}, {0.3f, 0.4f}, 0.08f, Color::Hex(0xF2C14E)).WithGradient(Color::Hex(0xC98A1B)),
            Shape::Capsule({0, 0.1f}, {0.2f, 0.3f}, 0.1f, Color(0.9f, 0.9f, 0.9f, 0.6f)).WithOutline(1)};
}

// Takes ownership of the surface and frees it. A failed read gives an empty vector, which a caller
// has to catch by checking the size. Rows are stepped by the surface's pitch, as they may be
// padded beyond kW pixels.
std::vector<uint32_t> Pixels(Renderer& r) {
    std::vector<uint32_t> out;
    SDL_Surface* s = r.ReadPixels();
    if (!s) return out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
    SDL_FreeSurface(s);
    return out;
}

// Returns the largest difference in a single colour channel and puts the number of unequal pixels
// into `differing`. Alpha, in the top byte, is not compared. `b` must be at least as long as `a`.
int Worst(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t* differing) {
    int worst = 0;
    *differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int m = 0;
        for (int shift : {0, 8, 16}) m = std::max(m, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
        worst = std::max(worst, m);
        *differing += m != 0;
    }
    return worst;
}

class PictureTest : public EngineTest {
protected:
    // Switching `on` off leaves `rect` as it was, and a step may change `rect` alone while the
    // clip stays on.
    struct Clip {
        bool on = false;
        Rect rect;
    };
    // The frame through the sprites (caches and pictures), and the same frame drawn from their
    // shapes afresh.
    std::vector<uint32_t> Cached(Renderer& r, const Clip& clip) {
        // The same list is refilled for each frame and keeps its contents after drawing, because
        // the test inspects its pictures afterwards.
        list.Clear();
        list.SetCullRect({0, 0, float(kW), float(kH)});
        list.AddRect({100, 80}, {180, 20}, Affine2{}, Color::Hex(0x806040));  // under them, every frame
        if (clip.on) list.PushClipRect(clip.rect);
        RenderContext ctx{list, &r, kView, 40.f};
        for (SpriteRenderer* s : sprites) s->Draw(ctx);
        if (clip.on) list.PopClipRect();
        // Drawing the sprites above only filled the list, so the clear still comes before anything
        // in it reaches the pixels.
        r.Clear(Color::Hex(0x87C9EE));
        r.Draw(list);
        return Pixels(r);
    }
    // Repeats the cull rectangle, bar, clip and clear colour of Cached, but goes round
    // SpriteRenderer::Draw and uses a new renderer and list, so nothing kept from earlier frames
    // can get in. Any change to the setup there has to be made here too.
    std::vector<uint32_t> Fresh(const Clip& clip) {
        auto r = Renderer::Software(kW, kH);
        DrawList fresh;
        fresh.SetCullRect({0, 0, float(kW), float(kH)});
        fresh.AddRect({100, 80}, {180, 20}, Affine2{}, Color::Hex(0x806040));
        if (clip.on) fresh.PushClipRect(clip.rect);
        for (SpriteRenderer* s : sprites)
            for (const Shape& shape : s->shapes) AddShape(fresh, shape, kView * s->GetNode()->LocalToWorld(), s->color);
        if (clip.on) fresh.PopClipRect();
        r->Clear(Color::Hex(0x87C9EE));
        r->Draw(fresh);
        return Pixels(*r);
    }

    // Borrowed from their nodes and drawn in this order by both paths, so overlaps come out alike.
    std::vector<SpriteRenderer*> sprites;
    DrawList list;
};

}  // namespace

TEST_F(PictureTest, StillSpritesLookAsDrawnAfreshThroughEditsMovesAndClips) {
    using Sprites = std::vector<SpriteRenderer*>;
    // Changes add up: each step starts from the state the previous one left. The unchanged frames
    // after an edit give the pictures time to be rebuilt and used again. Sprite 6 stands at world
    // (3.5, 0.4), pixel (160, 134), outside the first clip, so its new colour is set while it is
    // hidden and must show once the clip moves.
    const std::pair<const char*, std::function<void(Sprites&, Clip&)>> steps[] = {
        {"first frame", [](Sprites&, Clip&) {}},
        {"still", [](Sprites&, Clip&) {}},
        {"still again", [](Sprites&, Clip&) {}},
        {"recoloured", [](Sprites& s, Clip&) { s[3]->shapes[2].fill = Color::Hex(0xE04040); }},
        {"still", [](Sprites&, Clip&) {}},
        {"still", [](Sprites&, Clip&) {}},
        {"moved", [](Sprites& s, Clip&) { s[5]->GetNode()->SetPosition({2.f, 1.f, 0}); }},
        {"still", [](Sprites&, Clip&) {}},
        {"still", [](Sprites&, Clip&) {}},
        {"clipped", [](Sprites&, Clip& c) { c = {true, {30, 20, 120, 90}}; }},
        {"still", [](Sprites&, Clip&) {}},
        {"recoloured outside the clip", [](Sprites& s, Clip&) { s[6]->shapes[2].fill = Color::Hex(0x40E040); }},
        {"still", [](Sprites&, Clip&) {}},
        {"still", [](Sprites&, Clip&) {}},
        {"clip moved over it", [](Sprites&, Clip& c) { c.rect = {60, 40, 100, 100}; }},
        {"still", [](Sprites&, Clip&) {}},
        {"unclipped", [](Sprites&, Clip& c) { c.on = false; }},
        {"still", [](Sprites&, Clip&) {}},
    };
    // The same play on one thread and on four, each with its own sprites.
    std::vector<std::vector<uint32_t>> frames[2];
    for (int run = 0; run < 2; ++run) {
        sprites.clear();
        for (int i = 0; i < 24; ++i) {
            Node* n = Node::Create("Character");
            n->SetPosition({0.2f + float(i % 8) * 0.55f, 0.4f + float(i / 8) * 1.1f, 0});
            sprites.push_back(n->AddComponent<SpriteRenderer>(Character(float(i))));
        }
        // One renderer serves all the steps of a run, since a new one per frame would not test
        // what is carried over between frames.
        auto renderer = Renderer::Software(kW, kH);
        renderer->SetFillThreads(run == 0 ? 1 : 4);
        Clip clip;
        for (const auto& [name, change] : steps) {
            change(sprites, clip);
            frames[run].push_back(Cached(*renderer, clip));
            const auto fresh = Fresh(clip);
            ASSERT_EQ(frames[run].back().size(), size_t(kW * kH)) << name;
            size_t differing = 0;
            // The composite rounds once more where a picture is see-through (rims, the shadows).
            EXPECT_LE(Worst(frames[run].back(), fresh, &differing), 2) << name;
            // At most 3200 of the 32000 pixels may differ at all, so a small error spread over the
            // whole frame fails even within the tolerance of 2.
            EXPECT_LE(differing, size_t(kW * kH) / 10) << name;
            // The view compares characters; `==` on the bare `const char*` would compare
            // addresses.
            if (std::string_view(name) == "still again") {  // every sprite is composited by now
                ASSERT_EQ(list.Pictures().size(), sprites.size());
                for (const auto& p : list.Pictures()) EXPECT_TRUE(p.picture->valid && p.picture->worthIt);
            }
        }
    }
    // Each step pushed one frame per run, so index i is the same step in both. Both runs fill
    // alike apart from the thread count, so no rounding allowance is given here.
    for (size_t i = 0; i < frames[0].size(); ++i) {
        size_t differing = 0;
        EXPECT_EQ(Worst(frames[0][i], frames[1][i], &differing), 0) << steps[i].first << ": threads differ at " << differing;
    }
}

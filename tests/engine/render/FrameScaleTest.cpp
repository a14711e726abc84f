// A frame filled at more pixels than its logical size (a large or high-DPI window): shapes and
// text are drawn at the frame's resolution, not drawn small and scaled up, and the picture is
// laid out as at 1×.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    int Channel(int x, int y, int shift) const { return int(argb[size_t(y) * size_t(w) + size_t(x)] >> shift & 0xFF); }
};

Pixels Read(Renderer& r) {
    Pixels out;
    SDL_Surface* s = r.ReadPixels();
    if (!s) return out;
    out.w = s->w, out.h = s->h;
    out.argb.resize(size_t(s->w) * size_t(s->h));
    for (int y = 0; y < s->h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch), s->w,
                    out.argb.begin() + ptrdiff_t(y) * s->w);
    SDL_FreeSurface(s);
    return out;
}

// Pixels whose colour differs by more than `tolerance` in some channel.
int Differing(const Pixels& a, const Pixels& b, int tolerance = 1) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(a.Channel(x, y, shift) - b.Channel(x, y, shift)) > tolerance) {
                    ++n;
                    break;
                }
    return n;
}

// `small` shown `k` times larger the plain way, each pixel repeated k×k times.
Pixels Blown(const Pixels& small, int k) {
    Pixels out{small.w * k, small.h * k, {}};
    out.argb.resize(size_t(out.w) * size_t(out.h));
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.argb[size_t(y) * size_t(out.w) + size_t(x)] = small.argb[size_t(y / k) * size_t(small.w) + size_t(x / k)];
    return out;
}

constexpr int kW = 96, kH = 64;

// Something of each kind the game draws, at `k` times its size: every position and width given
// in logical pixels is multiplied by k, which is what a frame k times as large must show.
void Paint(Renderer& r, float k) {
    DrawList list;
    list.SetOutputScale(r.FrameScale());
    list.SetCullRect({0, 0, float(r.Width()), float(r.Height())});
    const Affine2 s{k, 0, 0, k, 0, 0};
    list.AddEllipse({24, 20}, {16, 11}, s, Color(0.9f, 0.3f, 0.2f, 1));
    list.AddSoftShadow({24, 48}, {14, 5}, 6.f * k, s, Color(0, 0, 0, 0.5f));
    std::vector<Vec2> ring;
    DrawList::RoundedRectPath(ring, {70, 18}, {30, 20}, 6, k * r.FrameScale());
    list.AddOutline(ring, s, 2.5f * k, Color(1, 1, 1, 1));
    // A concave shape and an outlined one given straight in pixels.
    const Vec2 ell[] = {{50 * k, 34 * k}, {62 * k, 34 * k}, {62 * k, 40 * k}, {56 * k, 40 * k}, {56 * k, 56 * k}, {50 * k, 56 * k}};
    list.FillPolygonPixels(ell, Color(0.2f, 0.8f, 0.3f, 1), 0.f);
    const Vec2 tri[] = {{68 * k, 56 * k}, {90 * k, 56 * k}, {79 * k, 36 * k}};
    const Color fill(0.3f, 0.4f, 0.9f, 1);
    list.FillOutlinedPixels(tri, std::span<const Color>(&fill, 1), 1.5f * k, Color(0.1f, 0.1f, 0.1f, 1), 0.f);
    // Half of a bar clipped away.
    list.PushClipRect({4 * k, 58 * k, 20 * k, 6 * k});
    list.AddRect({24, 60}, {36, 4}, s, Color(1, 0.9f, 0.2f, 1));
    list.PopClipRect();
    // Text with an outline, Latin and Japanese.
    RenderContext ctx{list, &r, s, k};
    TextStyle style;
    style.outlineWidth = 2.f * k;
    ctx.DrawText("42 \xe5\x8b\x9d", 11.f, style, Affine2::TRS({6, 4}, 0, {1, 1}), {0.f, 0.f});
    r.Clear(Color(0.15f, 0.2f, 0.35f, 1));
    r.Draw(list);
}

// The frame at scale k is, pixel for pixel, the 1× frame of a canvas k times as large with
// everything k times as big: rims one frame pixel wide, text rasterised at k times the size.
TEST(FrameScale, AScaledFrameIsDrawnAtItsOwnResolution) {
    for (float k : {2.f, 4.f}) {
        SCOPED_TRACE(k);
        const int ki = int(k);
        auto scaled = Renderer::Software(kW, kH, k);
        auto large = Renderer::Software(kW * ki, kH * ki);
        auto plain = Renderer::Software(kW, kH);
        ASSERT_TRUE(scaled && large && plain);
        EXPECT_EQ(scaled->Width(), kW) << "the layout stays logical";
        EXPECT_EQ(scaled->FrameWidth(), kW * ki);
        EXPECT_EQ(scaled->TextScale(), k);
        Paint(*scaled, 1.f);
        Paint(*large, k);
        Paint(*plain, 1.f);
        const Pixels got = Read(*scaled), want = Read(*large), blown = Blown(Read(*plain), ki);
        ASSERT_EQ(got.w, want.w);
        ASSERT_EQ(got.h, want.h);
        EXPECT_EQ(Differing(got, want), 0);
        // The comparison can tell: the 1× frame shown larger differs along every edge and glyph.
        EXPECT_GT(Differing(blown, want), got.w * got.h / 50);
    }
}

// A renderer made at 1× and set to 2× draws as one made at 2×, and back; its text lines are
// made anew for the new frame.
TEST(FrameScale, ChangingTheScaleRedrawsAtTheNewSize) {
    auto r = Renderer::Software(kW, kH);
    auto twice = Renderer::Software(kW, kH, 2.f);
    ASSERT_TRUE(r && twice);
    Paint(*r, 1.f);
    const Pixels atOne = Read(*r);
    EXPECT_GT(r->TextCacheSize(), 0u);
    ASSERT_TRUE(r->SetFrameScale(2.f));
    EXPECT_EQ(r->TextCacheSize(), 0u) << "lines of the old frame are dropped";
    Paint(*r, 1.f);
    Paint(*twice, 1.f);
    const Pixels got = Read(*r);
    ASSERT_EQ(got.w, kW * 2);
    EXPECT_EQ(Differing(got, Read(*twice)), 0);
    ASSERT_TRUE(r->SetFrameScale(1.f));
    Paint(*r, 1.f);
    EXPECT_EQ(Differing(Read(*r), atOne), 0);
}

// --- a scene -------------------------------------------------------------------------------

class FrameScaleSceneTest : public EngineTest {};

// Each 20×20 block of the 1× frame against the same block of the 2× frame averaged down: the
// scene stands where it stood, nothing culled, clipped or placed by the wrong size.
TEST_F(FrameScaleSceneTest, TheSceneIsLaidOutAsAtOneTimes) {
    Node* camNode = Node::Create("Main Camera");
    auto* cam = camNode->AddComponent<Camera>();
    cam->orthographicSize = 5.f;
    cam->backgroundColor = Color::Hex(0x336699);
    // Shapes reaching every edge, where a cull or clip rectangle of the wrong size would cut.
    struct Piece {
        Vec2 at;
        Shape shape;
    } pieces[] = {
        {{-2.6f, 4.6f}, Shape::RoundedRect({}, {1.2f, 1.2f}, 0.2f, Color::Hex(0xE04040)).WithOutline(3)},
        {{2.6f, -4.6f}, Shape::Circle({}, 0.7f, Color::Hex(0x3050F0))},
        {{2.7f, 3.f}, Shape::Rect({}, {1.f, 2.f}, Color::Hex(0xF0C030))},
        {{0.f, -1.f}, Shape::Circle({}, 1.2f, Color::Hex(0x40A040)).WithOutline(2)},
    };
    for (const Piece& p : pieces) {
        Node* n = Node::Create("Piece");
        n->SetPosition({p.at.x, p.at.y, 0});
        n->AddComponent<SpriteRenderer>(std::vector<Shape>{p.shape});
    }
    Node* label = Node::Create("Strength");
    label->SetPosition({1.5f, 1.5f, 0});
    label->AddComponent<TextLabel>("88")->fontSize = 1.f;

    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<UICanvas>();
    Node* panel = Node::Create("Panel", canvas);
    auto* image = panel->AddComponent<UIImage>();
    image->SetAnchor({1.f, 1.f});
    image->pivot = {1.f, 1.f};
    image->size = {220, 90};
    image->SetPosition({-10, -10});
    image->color = Color::Hex(0x40C060);
    image->clipChildren = true;
    Node* caption = Node::Create("Caption", panel);
    auto* text = caption->AddComponent<UIText>();
    text->SetAnchor({0.f, 0.5f});
    text->pivot = {0.f, 0.5f};
    text->size = {400, 60};  // wider than the panel: its clip cuts the line
    text->SetPosition({10, 0});
    text->text = "Level 12 and more words than fit";
    text->fontSize = 34;
    text->wrap = text->shrinkToFit = false;
    text->alignment = TextAlign::Left;
    text->outlineWidth = 2.f;

    auto one = Renderer::Software(540, 960);
    auto two = Renderer::Software(540, 960, 2.f);
    ASSERT_TRUE(one && two);
    SceneRenderer::Render(*one);
    // Twice at 2×: the sprites cached at 1× must not be reused at 2× (the second frame draws
    // them from their cached tessellation and pictures).
    SceneRenderer::Render(*two);
    SceneRenderer::Render(*two);
    if (const char* dir = std::getenv("SS_KEEP_SHOTS")) {
        one->SavePNG(std::string(dir) + "/scene-1x.png");
        two->SavePNG(std::string(dir) + "/scene-2x.png");
    }
    const Pixels a = Read(*one), b = Read(*two);
    ASSERT_EQ(b.w, 1080);
    ASSERT_EQ(b.h, 1920);
    // Text is rasterised anew at 2× (its hinting differs a little), so a block holding glyph
    // edges differs by up to a few tens; a shape culled, clipped or misplaced makes whole blocks
    // differ by its colour.
    constexpr int kBlock = 20;
    int worst = 0, worstX = 0, worstY = 0;
    for (int by = 0; by < 960 / kBlock; ++by)
        for (int bx = 0; bx < 540 / kBlock; ++bx)
            for (int shift : {0, 8, 16}) {
                int sumA = 0, sumB = 0;
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                        sumA += a.Channel(x, y, shift);
                        sumB += b.Channel(2 * x, 2 * y, shift) + b.Channel(2 * x + 1, 2 * y, shift) +
                                b.Channel(2 * x, 2 * y + 1, shift) + b.Channel(2 * x + 1, 2 * y + 1, shift);
                    }
                const int diff = std::abs(sumA - sumB / 4) / (kBlock * kBlock);
                if (diff > worst) worst = diff, worstX = bx * kBlock, worstY = by * kBlock;
            }
    EXPECT_LE(worst, 24) << "block at " << worstX << "," << worstY << " (1× pixels)";
}

}  // namespace

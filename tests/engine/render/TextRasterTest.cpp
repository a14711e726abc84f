// Lines of text drawn by our own fill: where SDL's software renderer drew the same line at its
// own size the pixels are the same as it drew them (placement, blending, tint, clip), scaled
// lines stay close to its filtering, and any split into bands or tiles gives the whole picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareRaster.h"

using namespace engine;

namespace {

constexpr int kW = 200, kH = 120;

// Opaque, and different in every channel from pixel to pixel, so a blend that rounds or weighs
// differently shows.
uint32_t Background(int x, int y) {
    return 0xFF000000u | uint32_t((x * 7 + y) & 255) << 16 | uint32_t((y * 5 + x * 3) & 255) << 8 | uint32_t((x * y) & 255);
}

std::vector<uint32_t> Canvas() {
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px[size_t(y) * kW + size_t(x)] = Background(x, y);
    return px;
}

struct Quad {
    Vec2 at;
    Vec2 scale{1, 1};
    Color tint = Color(1, 1, 1, 1);
};

void Corners(const TextImage& image, const Quad& q, Vec2 out[4]) {
    const float w = float(image.width) * q.scale.x, h = float(image.height) * q.scale.y;
    out[0] = q.at, out[1] = {q.at.x + w, q.at.y}, out[2] = {q.at.x + w, q.at.y + h}, out[3] = {q.at.x, q.at.y + h};
}

// The line as SDL's software renderer drew it before (the texture path the game used).
std::vector<uint32_t> BySdl(const TextImage& image, const Quad& q, const SDL_Rect* clip) {
    std::vector<uint32_t> px = Canvas();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_Surface* line = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, line);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    DrawList list;
    Vec2 c[4];
    Corners(image, q, c);
    list.AddTexturedQuad(t, c, q.tint);
    if (clip) SDL_RenderSetClipRect(r, clip);
    SDL_RenderGeometry(r, t, reinterpret_cast<const SDL_Vertex*>(list.Vertices().data()), int(list.Vertices().size()),
                       list.Indices().data(), int(list.Indices().size()));
    SDL_RenderFlush(r);
    SDL_DestroyTexture(t);
    SDL_FreeSurface(line);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return px;
}

raster::Target Over(std::vector<uint32_t>& px, const SDL_Rect* clip) {
    raster::Target t{px.data(), kW, kW, kH};
    if (clip) t.clipX0 = clip->x, t.clipY0 = clip->y, t.clipX1 = clip->x + clip->w, t.clipY1 = clip->y + clip->h;
    return t;
}

std::vector<uint32_t> Ours(const TextImage& image, const Quad& q, const SDL_Rect* clip) {
    std::vector<uint32_t> px = Canvas();
    DrawList list;
    Vec2 c[4];
    Corners(image, q, c);
    list.AddImageQuad(&image, c, q.tint);
    raster::DrawImages(Over(px, clip), list, 0, list.Indices().size(), image);
    return px;
}

int Channel(uint32_t p, int shift) { return int((p >> shift) & 255u); }

struct Diff {
    size_t differing = 0;  // pixels with any channel different (alpha included)
    size_t changed = 0;    // pixels the reference changed at all
    int worst = 0;         // largest colour difference
};

Diff Compare(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got) {
    Diff d;
    for (size_t i = 0; i < want.size(); ++i) {
        d.differing += want[i] != got[i];
        d.changed += want[i] != Background(int(i % kW), int(i / kW));
        int worst = 0;
        for (int s : {0, 8, 16}) worst = std::max(worst, std::abs(Channel(want[i], s) - Channel(got[i], s)));
        d.worst = std::max(d.worst, worst);
    }
    return d;
}

class TextRaster : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = Renderer::Software(kW, kH);
        ASSERT_NE(renderer_, nullptr);
        // Outlined, so the line has a fill over a differently coloured, partly covering edge.
        const TextTexture* t =
            renderer_->Text("Codex 塔 42", 28, TextStyle{Color::Hex(0xF2C94C), Color::Hex(0x2B2140), 2.f, true});
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->image, nullptr) << "a renderer over its own surface keeps lines for its own fill";
        ASSERT_EQ(t->texture, nullptr);
        image_ = *t->image;
        ASSERT_GT(image_.width, 60);
    }
    std::unique_ptr<Renderer> renderer_;
    TextImage image_;
};

}  // namespace

TEST_F(TextRaster, ALineAtItsOwnSizeIsDrawnAsSdlDrewIt) {
    const SDL_Rect clip{30, 20, 90, 25};
    struct Case {
        const char* name;
        Quad quad;
        const SDL_Rect* clip = nullptr;
    } cases[] = {
        {"whole pixels", {{12, 30}}},
        {"fractions are cut off", {{12.7f, 30.4f}}},
        {"off the left and top", {{-23.6f, -9.2f}}},
        {"off the right and bottom, whole pixels", {{150, 100}}},
        {"faded", {{12, 30}, {1, 1}, Color(1, 1, 1, 0.5f)}},
        {"tinted", {{12.2f, 30}, {1, 1}, Color(0.5f, 0.8f, 1, 1)}},
        {"tinted and faded", {{12, 30.5f}, {1, 1}, Color(1, 0.3f, 0.6f, 0.7f)}},
        {"clipped", {{12, 30}}, &clip},
    };
    for (const Case& c : cases) {
        const auto want = BySdl(image_, c.quad, c.clip);
        const Diff d = Compare(want, Ours(image_, c.quad, c.clip));
        EXPECT_GT(d.changed, 200u) << c.name << ": the line shows";
        EXPECT_EQ(d.differing, 0u) << c.name;
    }
}

// Scaled lines (a label whose size is between font steps, a popup growing in) are filtered our
// way: within a few levels of SDL's.
TEST_F(TextRaster, AScaledLineStaysCloseToSdlsFiltering) {
    struct Case {
        const char* name;
        Quad quad;
    } cases[] = {
        {"a little larger", {{10.3f, 20.6f}, {1.1f, 1.1f}}},
        {"a little smaller", {{10, 20}, {0.93f, 0.93f}}},
        {"one pixel narrower", {{10, 20}, {0.995f, 1}}},
        {"twice, faded", {{4, 4}, {2, 2}, Color(1, 1, 1, 0.6f)}},
        // SDL resampled a line cut by the frame's edge at a fraction (a hair out of place); we
        // draw it at its own size.
        {"off the right and bottom", {{150.5f, 100.9f}}},
    };
    for (const Case& c : cases) {
        const auto want = BySdl(image_, c.quad, nullptr);
        const Diff d = Compare(want, Ours(image_, c.quad, nullptr));
        EXPECT_GT(d.changed, 200u) << c.name;
        // Measured: 2 to 4 levels at most; a sample a texel off or a wrong weight gives dozens.
        EXPECT_LE(d.worst, 6) << c.name << ": " << d.differing << " pixels differ";
    }
}

// Threads share a frame by bands of rows and a window redraws rectangles by tiles: every split
// must give exactly the pixels of drawing the line whole, for each way a line is drawn.
TEST_F(TextRaster, BandsAndTilesGiveTheWholeLine) {
    DrawList list;
    auto add = [&](const Quad& q) {
        Vec2 c[4];
        Corners(image_, q, c);
        list.AddImageQuad(&image_, c, q.tint);
    };
    add({{3.4f, 5.8f}});
    add({{20, 40}, {1.27f, 1.13f}});
    add({{40.5f, 70}, {1, 1}, Color(0.6f, 1, 1, 0.5f)});
    {  // turned a little, as a line in a tilted popup
        const float a = 0.3f, w = float(image_.width), h = float(image_.height);
        const Vec2 o{60, 10}, u{std::cos(a), std::sin(a)}, v{-std::sin(a), std::cos(a)};
        const Vec2 c[4] = {o, o + u * w, o + u * w + v * h, o + v * h};
        list.AddImageQuad(&image_, c, Color(1, 1, 1, 1));
    }
    std::vector<uint32_t> whole = Canvas();
    raster::DrawImages(Over(whole, nullptr), list, 0, list.Indices().size(), image_);
    ASSERT_GT(Compare(Canvas(), whole).differing, 2000u) << "every quad drew";
    for (int rows : {1, 7, 32}) {
        std::vector<uint32_t> banded = Canvas();
        for (int y = 0; y < kH; y += rows) {
            raster::Target t = Over(banded, nullptr);
            t.bandY0 = y, t.bandY1 = y + rows;
            raster::DrawImages(t, list, 0, list.Indices().size(), image_);
        }
        EXPECT_EQ(Compare(whole, banded).differing, 0u) << "bands of " << rows << " rows";
    }
    for (int columns : {3, 17}) {
        std::vector<uint32_t> tiled = Canvas();
        for (int x = 0; x < kW; x += columns)
            for (int y = 0; y < kH; y += 40) {
                raster::Target t = Over(tiled, nullptr);
                t.bandX0 = x, t.bandX1 = x + columns, t.bandY0 = y, t.bandY1 = y + 40;
                raster::DrawImages(t, list, 0, list.Indices().size(), image_);
            }
        EXPECT_EQ(Compare(whole, tiled).differing, 0u) << "tiles " << columns << " columns wide";
    }
}

// Our triangle fill against SDL's own: the same DrawList drawn by SDL_RenderGeometry on a
// software renderer and by raster::FillTriangles must give the same picture. SDL truncates
// vertex positions to whole pixels before filling, so the lists are snapped to whole pixels
// first; ours keeps sub-pixel positions in the game.
#include "engine/render/SoftwareRaster.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Shape.h"

using namespace engine;

namespace {

constexpr int kW = 96, kH = 96;
const uint32_t kBackground = 0xFF336699u;

using Vertices = std::vector<DrawList::Vertex>;

Vertices Snapped(const DrawList& list) {
    Vertices v = list.Vertices();
    for (auto& p : v) p.x = std::round(p.x), p.y = std::round(p.y);
    return v;
}

std::vector<uint32_t> DrawWithSdl(const Vertices& v, const std::vector<int>& indices) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);  // as the game renderer does
    SDL_SetRenderDrawColor(r, 0x33, 0x66, 0x99, 255);
    SDL_RenderClear(r);
    SDL_RenderGeometry(r, nullptr, reinterpret_cast<const SDL_Vertex*>(v.data()), int(v.size()), indices.data(),
                       int(indices.size()));
    SDL_RenderFlush(r);
    std::vector<uint32_t> out(size_t(kW * kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out[size_t(y * kW + x)] = static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
    return out;
}

std::vector<uint32_t> DrawOurs(const Vertices& v, const std::vector<int>& indices) {
    std::vector<uint32_t> out(size_t(kW * kH), kBackground);
    raster::FillTriangles({out.data(), kW, kW, kH}, v.data(), v.size(), indices.data(), indices.size());
    return out;
}

int Channel(uint32_t p, int shift) { return int(p >> shift & 0xFF); }

// Largest channel difference, and how many pixels differ by more than `tolerance`.
struct Diff {
    int worst = 0;
    int over = 0;
};
Diff Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    Diff d;
    for (size_t i = 0; i < a.size(); ++i) {
        int m = 0;
        for (int s : {0, 8, 16}) m = std::max(m, std::abs(Channel(a[i], s) - Channel(b[i], s)));
        d.worst = std::max(d.worst, m);
        if (m > tolerance) ++d.over;
    }
    return d;
}

struct Scene {
    const char* name;
    void (*build)(DrawList&);
};

const Scene kScenes[] = {
    {"opaqueCircle", [](DrawList& l) { l.AddCircle({48, 48}, 30, Affine2{}, Color::Hex(0xE04040)); }},
    {"translucentRect", [](DrawList& l) { l.AddRect({40, 50}, {50, 30}, Affine2{}, Color(1, 1, 0, 0.5f)); }},
    {"gradientOutlined",
     [](DrawList& l) {
         AddShape(l, Shape::Circle({}, 1, Color::Hex(0xF6C343)).WithGradient(Color::Hex(0xC07010)).WithOutline(2),
                  Affine2{35, 0, 0, -35, 48, 48});
     }},
    {"softShadow", [](DrawList& l) { l.AddSoftShadow({48, 60}, {35, 12}, 10, Affine2{}, Color(0, 0, 0, 0.4f)); }},
    {"concaveStar",
     [](DrawList& l) {
         std::vector<Vec2> star;
         for (int i = 0; i < 10; ++i) {
             float a = float(i) * kPi / 5.f, r = i % 2 ? 16.f : 40.f;
             star.push_back({48 + r * std::cos(a), 48 + r * std::sin(a)});
         }
         l.AddPolygon(star, Affine2{}, Color(0.2f, 0.9f, 0.3f, 0.8f));
     }},
    {"rotatedCapsuleLine",
     [](DrawList& l) {
         AddShape(l, Shape::Capsule({-1, -0.5f}, {1, 0.7f}, 0.4f, Color::Hex(0xE8E8E8)).WithOutline(2),
                  Affine2::TRS({48, 48}, 20, {30, 30}));
         const Vec2 zig[] = {{5, 90}, {30, 60}, {60, 85}, {90, 10}};
         l.AddPolyline(zig, 3, Affine2{}, Color(0.1f, 0.1f, 0.4f, 0.9f));
     }},
    {"partlyOffSurface", [](DrawList& l) { l.AddEllipse({90, -5}, {40, 25}, Affine2{}, Color(0.5f, 0.2f, 0.8f, 0.7f)); }},
    {"translucentVerticalGradient",
     [](DrawList& l) {
         AddShape(l,
                  Shape::RoundedRect({}, {1.4f, 1.8f}, 0.1f, Color(0.9f, 0.3f, 0.2f, 0.6f))
                      .WithGradient(Color(0.2f, 0.4f, 0.9f, 0.8f)),
                  Affine2{30, 0, 0, -30, 48, 48});
     }},
};

class SoftwareRasterTest : public ::testing::TestWithParam<Scene> {};

}  // namespace

// Interior pixels match SDL to rounding; along edges the two fill rules may pick a different
// pixel now and then, so a handful may differ more.
TEST_P(SoftwareRasterTest, MatchesSdlGeometry) {
    DrawList list;
    GetParam().build(list);
    ASSERT_FALSE(list.Empty());
    const Vertices v = Snapped(list);
    const auto sdl = DrawWithSdl(v, list.Indices());
    const auto ours = DrawOurs(v, list.Indices());
    if (const char* dir = std::getenv("SS_KEEP_SHOTS")) {
        FILE* f = std::fopen((std::string(dir) + "/" + GetParam().name + ".raw").c_str(), "wb");
        if (f) {
            std::fwrite(sdl.data(), 4, sdl.size(), f);
            std::fwrite(ours.data(), 4, ours.size(), f);
            std::fclose(f);
        }
    }
    const Diff close = Compare(sdl, ours, 3);
    EXPECT_LE(close.over, 40) << "pixels differing by more than 3 (worst " << close.worst << ")";
    const Diff far = Compare(sdl, ours, 48);
    EXPECT_LE(far.over, 6) << "pixels differing grossly (worst " << far.worst << ")";
    // It drew something.
    EXPECT_GT(Compare(ours, std::vector<uint32_t>(ours.size(), kBackground), 8).over, 20);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SoftwareRasterTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Two triangles sharing a diagonal that runs through pixel centres: a translucent square must
// blend once everywhere, with no darker seam along the diagonal and no gap.
TEST(SoftwareRasterEdgeTest, SharedEdgeIsFilledExactlyOnce) {
    std::vector<uint32_t> px(size_t(kW * kH), 0xFF000000u);
    const auto v = [](float x, float y) { return DrawList::Vertex{x, y, 255, 255, 255, 128, 0, 0}; };
    const DrawList::Vertex quad[] = {v(10.5f, 10.5f), v(40.5f, 10.5f), v(40.5f, 40.5f), v(10.5f, 40.5f)};
    const int idx[] = {0, 1, 2, 0, 2, 3};
    raster::FillTriangles({px.data(), kW, kW, kH}, quad, 4, idx, 6);
    int filled = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int red = Channel(px[size_t(y * kW + x)], 16);
            ASSERT_TRUE(red == 0 || red == 128) << x << "," << y << " blended " << red;
            filled += red == 128;
            if (x > 10 && x < 40 && y > 10 && y < 40) {
                ASSERT_EQ(red, 128) << x << "," << y;
            }
        }
    // Its sides run through pixel centres too: of the 31 centres across, one side's belong.
    EXPECT_EQ(filled, 30 * 30);
}

TEST(SoftwareRasterEdgeTest, OutOfRangeIndicesAndHugeTrianglesAreIgnoredSafely) {
    std::vector<uint32_t> px(size_t(kW * kH), 0xFF000000u);
    const DrawList::Vertex tri[] = {{-1e9f, -1e9f, 255, 0, 0, 255, 0, 0},
                                    {1e9f, 0, 255, 0, 0, 255, 0, 0},
                                    {0, 1e9f, 255, 0, 0, 255, 0, 0},
                                    {5, 5, 255, 0, 0, 255, 0, 0}};
    const int idx[] = {0, 1, 2, 3, 7, 1, -1, 2, 3};
    raster::FillTriangles({px.data(), kW, kW, kH}, tri, 4, idx, 9);
    for (uint32_t p : px) ASSERT_EQ(p, 0xFF000000u);
}

// The one-pass ring fill against the triangles it stands for: the same lists drawn by
// raster::FillList and by raster::FillTriangles look the same to a small tolerance.
namespace {

struct RingScene {
    const char* name;
    void (*build)(DrawList&);
    double fastShare = 1.0;  // of the rings that must take the one-pass fill
};

void Characters(DrawList& l, float scale) {
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * 0.7f;
        const Affine2 m{scale, 0, 0, -scale, 14.f + float(i % 4) * 22.3f, 20.f + float(i / 4) * 27.7f};
        AddShape(l, Shape::Shadow({0, -0.05f}, {0.7f, 0.18f}, 6), m);
        AddShape(l, Shape::Circle({0.1f * std::cos(a), 0.2f}, 0.08f, Color::Hex(0x3A7BD5)).WithOutline(2), m);
        AddShape(l, Shape::RoundedRect({0, 0.05f}, {0.16f, 0.2f}, 0.05f, Color::Hex(0xF2C14E)).WithGradient(Color::Hex(0xC98A1B)), m);
        AddShape(l, Shape::Capsule({0, 0}, {0.12f, 0.1f * std::sin(a)}, 0.05f, Color::Hex(0xE8E8E8)).WithOutline(2), m);
    }
}

const RingScene kRingScenes[] = {
    {"opaqueCircle", [](DrawList& l) { l.AddCircle({48.3f, 47.6f}, 30, Affine2{}, Color::Hex(0xE04040)); }},
    {"translucentRotatedRect",
     [](DrawList& l) { l.AddRect({}, {50, 30}, Affine2::TRS({45, 50}, 27, {1, 1}), Color(1, 1, 0, 0.5f)); }},
    {"gradientOutlined",
     [](DrawList& l) {
         AddShape(l, Shape::Circle({}, 1, Color::Hex(0xF6C343)).WithGradient(Color::Hex(0xC07010)).WithOutline(2),
                  Affine2{35, 0, 0, -35, 48, 48});
     }},
    {"softShadow", [](DrawList& l) { l.AddSoftShadow({48, 60}, {35, 12}, 10, Affine2{}, Color(0, 0, 0, 0.4f)); }},
    {"charactersSmall", [](DrawList& l) { Characters(l, 40); }, 0.85},
    {"charactersTiny", [](DrawList& l) { Characters(l, 12); }, 0.4},
    {"subPixelDots",
     [](DrawList& l) {
         for (int i = 0; i < 40; ++i)
             l.AddCircle({5.f + float(i % 8) * 11.1f, 8.f + float(i / 8) * 17.3f}, 0.2f + 0.1f * float(i % 7), Affine2{},
                         Color(0.9f, 0.9f, 0.2f, 0.3f + 0.1f * float(i % 5)));
     },
     0.2},
    {"partlyOffSurfaceAndClipped",
     [](DrawList& l) {
         l.AddEllipse({90, -5}, {40, 25}, Affine2{}, Color(0.5f, 0.2f, 0.8f, 0.7f));
         l.AddRoundedRect({10, 80}, {50, 40}, 8, Affine2{}, Color::Hex(0x208040));
     }},
    // Vertical gradients (the sky, shaded panels) fill each inner row as one colour, opaque and
    // over what is already there.
    {"verticalGradients",
     [](DrawList& l) {
         AddShape(l, Shape::RoundedRect({}, {1.2f, 1.6f}, 0.2f, Color::Hex(0x7FB8E8)).WithGradient(Color::Hex(0xF0D9A0)),
                  Affine2{30, 0, 0, -30, 48, 48});
         AddShape(l,
                  Shape::RoundedRect({}, {1.f, 0.8f}, 0.25f, Color(0.9f, 0.3f, 0.2f, 0.6f))
                      .WithGradient(Color(0.2f, 0.4f, 0.9f, 0.6f)),
                  Affine2{30, 0, 0, -30, 40, 60});
     },
     0.5},  // the translucent one is not one plane of colour at its corners: it goes by triangles
};

class RingFillTest : public ::testing::TestWithParam<RingScene> {};

}  // namespace

TEST_P(RingFillTest, MatchesItsTriangles) {
    DrawList list;
    GetParam().build(list);
    ASSERT_FALSE(list.Rings().empty());
    std::vector<uint32_t> rings(size_t(kW * kH), kBackground);
    const raster::Target target{rings.data(), kW, kW, kH, 3, 2, kW - 4, kH - 1};
    raster::FillList(target, list, 0, list.Indices().size());
    std::vector<uint32_t> triangles(size_t(kW * kH), kBackground);
    raster::Target triangleTarget = target;
    triangleTarget.pixels = triangles.data();
    raster::FillTriangles(triangleTarget, list.Vertices().data(), list.Vertices().size(), list.Indices().data(),
                          list.Indices().size());
    // Rings take the one-pass fill, except shapes too small for an inner polygon.
    size_t fast = 0;
    for (const DrawList::Ring& r : list.Rings()) {
        std::vector<uint32_t> scratch(size_t(kW * kH), kBackground);
        fast += raster::FillRing({scratch.data(), kW, kW, kH}, list.Vertices().data() + r.firstVertex, r.points);
    }
    EXPECT_GE(double(fast), GetParam().fastShare * double(list.Rings().size()));
    const Diff close = Compare(triangles, rings, 2);
    EXPECT_LE(close.over, int(kW * kH) / 100) << "pixels differing by more than 2 (worst " << close.worst << ")";
    const Diff far = Compare(triangles, rings, 24);
    EXPECT_LE(far.over, 4) << "pixels differing grossly (worst " << far.worst << ")";
    EXPECT_GT(Compare(rings, std::vector<uint32_t>(rings.size(), kBackground), 8).over, 20);
    // Nothing outside the clip.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (x < 3 || y < 2 || x >= kW - 4 || y >= kH - 1) {
                ASSERT_EQ(rings[size_t(y * kW + x)], kBackground) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, RingFillTest, ::testing::ValuesIn(kRingScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Rings whose colours are not one plane, or that are broken, go by triangles.
TEST(RingFillEdgeTest, RingsItCannotFillAreLeftToTheTriangles) {
    DrawList list;
    const Vec2 square[] = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
    const Color corners[] = {Color::Hex(0xFF0000), Color::Hex(0x00FF00), Color::Hex(0xFF0000), Color::Hex(0x00FF00)};
    list.AddConvexPolygon(square, Affine2{}, std::span<const Color>(corners), 0.f);
    ASSERT_EQ(list.Rings().size(), 1u);
    std::vector<uint32_t> px(size_t(kW * kH), kBackground);
    EXPECT_FALSE(raster::FillRing({px.data(), kW, kW, kH}, list.Vertices().data(), 4));
    EXPECT_EQ(px, std::vector<uint32_t>(px.size(), kBackground));
    std::vector<uint32_t> viaList(size_t(kW * kH), kBackground), viaTriangles(size_t(kW * kH), kBackground);
    raster::FillList({viaList.data(), kW, kW, kH}, list, 0, list.Indices().size());
    raster::FillTriangles({viaTriangles.data(), kW, kW, kH}, list.Vertices().data(), list.Vertices().size(),
                          list.Indices().data(), list.Indices().size());
    EXPECT_EQ(viaList, viaTriangles);

    DrawList::Vertex broken[6];
    for (int i = 0; i < 3; ++i) {
        broken[2 * i] = {float(10 + 20 * i), std::nanf(""), 255, 0, 0, 255, 0, 0};
        broken[2 * i + 1] = {float(10 + 20 * i), 30, 255, 0, 0, 0, 0, 0};
    }
    EXPECT_FALSE(raster::FillRing({px.data(), kW, kW, kH}, broken, 3));
    // A range past the end of the list draws nothing and reads nothing past it.
    raster::FillList({px.data(), kW, kW, kH}, list, list.Indices().size() - 3, 6);
    EXPECT_EQ(px, std::vector<uint32_t>(px.size(), kBackground));
}

// Threads share a frame by bands of rows: whatever the cuts, every pixel must come out exactly
// as one pass over the whole target draws it (gradients included, which are stepped row by row).
TEST(RowBandFillTest, BandsOfAnyHeightGiveExactlyTheOnePassPicture) {
    struct Fill {
        const char* name;
        void (*build)(DrawList&);
        bool rings;  // FillList (rings in one pass) or every triangle by FillTriangles
    };
    std::vector<Fill> fills;
    for (const Scene& s : kScenes) fills.push_back({s.name, s.build, false});
    for (const RingScene& s : kRingScenes) fills.push_back({s.name, s.build, true});
    for (const Fill& f : fills) {
        DrawList list;
        f.build(list);
        auto draw = [&](const raster::Target& t) {
            if (f.rings) raster::FillList(t, list, 0, list.Indices().size());
            else raster::FillTriangles(t, list.Vertices().data(), list.Vertices().size(), list.Indices().data(),
                                       list.Indices().size());
        };
        std::vector<uint32_t> whole(size_t(kW * kH), kBackground);
        const raster::Target target{whole.data(), kW, kW, kH, 3, 2, kW - 4, kH - 1};
        draw(target);
        for (int height : {1, 7, 13, 40}) {
            std::vector<uint32_t> banded(size_t(kW * kH), kBackground);
            raster::Target t = target;
            t.pixels = banded.data();
            // Bands out of order, as threads pick them.
            for (int first = (kH / height) * height; first >= 0; first -= height) {
                t.bandY0 = first;
                t.bandY1 = first + height;
                draw(t);
            }
            const Diff d = Compare(whole, banded, 0);
            EXPECT_EQ(d.over, 0) << f.name << (f.rings ? " (rings)" : " (triangles)") << ", bands of " << height
                                 << " rows: worst " << d.worst;
        }
        // A window redraws only the rectangles that changed: tiles of any size, cut anywhere
        // through the shapes, give the same pixels too.
        for (int size : {1, 5, 11, 32}) {
            std::vector<uint32_t> tiled(size_t(kW * kH), kBackground);
            raster::Target t = target;
            t.pixels = tiled.data();
            for (int y = 0; y < kH; y += size + 2)
                for (int x = kW - 1; x > -size; x -= size) {
                    t.bandX0 = x, t.bandX1 = x + size;
                    t.bandY0 = y, t.bandY1 = y + size + 2;
                    draw(t);
                }
            const Diff d = Compare(whole, tiled, 0);
            EXPECT_EQ(d.over, 0) << f.name << (f.rings ? " (rings)" : " (triangles)") << ", tiles of " << size
                                 << " columns: worst " << d.worst;
        }
    }
}

// A picture composited over a busy background is, pixel for pixel, its geometry drawn on a
// clear frame laid over the background (per channel min(255, round(dst·(255−a)/255) + src)),
// whether drawn whole or in tiles of any width (one column goes pixel by pixel, wide runs
// several pixels at a time, opaque stretches are copied, clear ones skipped).
TEST(RowBandFillTest, PicturesCompositeAsTheirPixelsOverTheBackgroundInTilesOfAnyWidth) {
    const Scene scenes[] = {
        {"characters (rims, shadows)", [](DrawList& l) { Characters(l, 40); }},
        {"opaque panels beside translucent shapes and gaps",
         [](DrawList& l) {
             l.AddRect({30, 30}, {50, 40}, Affine2{}, Color::Hex(0x3A7BD5));
             l.AddCircle({30, 30}, 12, Affine2{}, Color(1, 1, 1, 0.5f));
             l.AddRect({75, 30}, {17, 60}, Affine2{}, Color::Hex(0xF2C14E));
             l.AddRoundedRect({50, 75}, {80, 14}, 5, Affine2{}, Color::Hex(0x40A040));
             l.AddSoftShadow({40, 88}, {30, 4}, 6, Affine2{}, Color(0, 0, 0, 0.4f));
             for (int i = 0; i < 6; ++i) l.AddCircle({8.f + float(i) * 15.3f, 58.f}, 1.3f, Affine2{}, Color::Hex(0xE04040));
         }},
    };
    std::vector<uint32_t> background(size_t(kW * kH));
    for (size_t i = 0; i < background.size(); ++i) background[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const raster::Target target{nullptr, kW, kW, kH, 0, 0, kW, kH};
    for (const Scene& scene : scenes) {
        DrawList shapes;
        scene.build(shapes);
        DrawList list;
        list.AppendPicture(shapes, std::make_shared<DrawList::CachedPicture>(), 1);
        ASSERT_EQ(list.Pictures().size(), 1u);
        std::vector<uint32_t> alone(size_t(kW * kH), 0u), want(size_t(kW * kH));
        raster::Target t = target;
        t.pixels = alone.data();
        raster::FillList(t, shapes, 0, shapes.Indices().size());
        for (size_t i = 0; i < want.size(); ++i) {
            const uint32_t src = alone[i], a = src >> 24;
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = int(background[i] >> shift & 0xFF), s = int(src >> shift & 0xFF);
                out |= uint32_t(std::min(255, int(std::lround(d * (255.0 - a) / 255.0)) + s)) << shift;
            }
            want[i] = out;
        }
        auto draw = [&](std::vector<uint32_t>& px, int tile) {
            px = background;
            t.pixels = px.data();
            raster::DrawPicture(t, list, 0);
            ASSERT_TRUE(list.Pictures()[0].picture->worthIt) << scene.name;
            for (int x = 0; x < kW; x += tile) {
                t.bandX0 = x, t.bandX1 = x + tile;
                raster::FillList(t, list, 0, list.Indices().size());
            }
            t.bandX0 = target.bandX0, t.bandX1 = target.bandX1;
        };
        std::vector<uint32_t> whole, tiled;
        draw(whole, kW);
        EXPECT_GT(Compare(whole, background, 8).over, 200) << scene.name << ": the picture shows";
        const Diff exact = Compare(whole, want, 0);
        EXPECT_EQ(exact.over, 0) << scene.name << ": composited whole, worst " << exact.worst;
        for (int tile : {1, 3, 5, 17}) {
            draw(tiled, tile);
            const Diff d = Compare(whole, tiled, 0);
            EXPECT_EQ(d.over, 0) << scene.name << ", tiles of " << tile << ": worst " << d.worst;
        }
    }
}

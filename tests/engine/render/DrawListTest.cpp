#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Shape.h"

using namespace engine;

namespace {

// Distance from a point to the nearest vertex with the given alpha property.
float NearestDistance(const DrawList& list, float x, float y, bool opaque) {
    float best = 1e30f;
    for (const auto& v : list.Vertices())
        if ((v.a > 0) == opaque) best = std::min(best, std::hypot(v.x - x, v.y - y));
    return best;
}

struct RimCase {
    const char* name;
    Affine2 toPixels;  // local → pixels
};

class DrawListRimTest : public ::testing::TestWithParam<RimCase> {};

}  // namespace

// Whatever the world scale, rotation or mirroring, a filled shape's edge fades out over one pixel:
// each opaque boundary vertex has a transparent partner one pixel further out.
TEST_P(DrawListRimTest, RimIsOnePixelWideAndFadesToZero) {
    const Affine2 m = GetParam().toPixels;
    DrawList list;
    const Vec2 square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    list.AddConvexPolygon(square, m, Color(1, 0, 0, 1));

    ASSERT_EQ(list.Vertices().size(), 8u);
    for (size_t i = 0; i < 8; i += 2) {
        const auto& in = list.Vertices()[i];
        const auto& out = list.Vertices()[i + 1];
        EXPECT_EQ(in.a, 255);
        EXPECT_EQ(out.a, 0);
        // A corner's miter moves sqrt(2) × width diagonally.
        EXPECT_NEAR(std::hypot(out.x - in.x, out.y - in.y), DrawList::kAntiAliasWidth * std::sqrt(2.f), 1e-3f);
        // The transparent vertex lies outside the square, the opaque one inside.
        Vec2 corner = m.Apply(square[i / 2]);
        Vec2 centre = m.Apply({0, 0});
        EXPECT_GT(Vec2::Distance({out.x, out.y}, centre), Vec2::Distance(corner, centre));
        EXPECT_LT(Vec2::Distance({in.x, in.y}, centre), Vec2::Distance(corner, centre));
    }
    // Fan (2 triangles) + rim (2 per edge).
    EXPECT_EQ(list.Indices().size(), 3u * (2 + 8));
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, DrawListRimTest,
    ::testing::Values(RimCase{"pixels", Affine2{}}, RimCase{"zoomedCamera", Affine2{88, 0, 0, -88, 270, 480}},
                      RimCase{"tinyRotated", Affine2::TRS({50, 50}, 37, {3, 3})},
                      RimCase{"mirroredX", Affine2::TRS({100, 100}, 0, {-40, 40})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawListTest, FeatherWidensOnlyTheOuterRim) {
    DrawList list;
    const float blur = 12.f;
    list.AddEllipse({100, 100}, {40, 20}, Affine2{}, Color(0, 0, 0, 0.5f), blur);
    float inner = 0, outer = 0;
    for (size_t i = 0; i < list.Vertices().size(); i += 2) {
        const auto& a = list.Vertices()[i];
        const auto& b = list.Vertices()[i + 1];
        EXPECT_EQ(a.a, 128);
        EXPECT_EQ(b.a, 0);
        outer = std::max(outer, std::hypot(b.x - a.x, b.y - a.y));
        inner = std::max(inner, std::hypot(a.x - 100, a.y - 100));
    }
    EXPECT_NEAR(outer, blur + DrawList::kAntiAliasWidth, 0.5f);
    EXPECT_LT(inner, 40.f);
}

TEST(DrawListTest, ConcavePolygonCoversItsAreaExactly) {
    // An L shape: ear clipping must not fill the notch.
    const std::vector<Vec2> l = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    DrawList list;
    list.AddPolygon(l, Affine2{}, Color(1, 1, 1, 1));
    // Sum the area of the opaque interior triangles (the ones whose three vertices are opaque).
    float area = 0;
    const auto& v = list.Vertices();
    const auto& idx = list.Indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
        const auto &a = v[size_t(idx[i])], &b = v[size_t(idx[i + 1])], &c = v[size_t(idx[i + 2])];
        if (a.a == 0 || b.a == 0 || c.a == 0) continue;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    // 300 px² of L, inset by half a pixel along its 80 px perimeter.
    EXPECT_NEAR(area, 300.f - 0.5f * 80.f, 3.f);
    EXPECT_GT(NearestDistance(list, 15, 15, true), 4.f) << "the notch got filled";
}

TEST(DrawListTest, StrokeWidthIsInPixels) {
    DrawList list;
    const Vec2 line[] = {{0, 0}, {1, 0}};
    // 1 local unit = 100 px; 0.04 units wide = 4 px.
    list.AddPolyline(line, 0.04f, Affine2::TRS({10, 10}, 0, {100, 100}), Color(1, 1, 1, 1));
    float minY = 1e9f, maxY = -1e9f, opaqueMin = 1e9f, opaqueMax = -1e9f;
    for (const auto& v : list.Vertices()) {
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        if (v.a == 255) {
            opaqueMin = std::min(opaqueMin, v.y);
            opaqueMax = std::max(opaqueMax, v.y);
        }
    }
    EXPECT_NEAR(maxY - minY, 4.f + DrawList::kAntiAliasWidth, 1e-3f);
    EXPECT_NEAR(opaqueMax - opaqueMin, 4.f - DrawList::kAntiAliasWidth, 1e-3f);
}

TEST(DrawListTest, TexturesSplitBatchesAndColourRejoins) {
    DrawList list;
    auto* fake = reinterpret_cast<SDL_Texture*>(0x10);
    const Vec2 quad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    list.AddRect({5, 5}, {10, 10}, Affine2{}, Color(1, 0, 0, 1));
    list.AddCircle({5, 5}, 3, Affine2{}, Color(0, 1, 0, 1));
    list.AddTexturedQuad(fake, quad, Color(1, 1, 1, 1));
    list.AddRect({5, 5}, {10, 10}, Affine2{}, Color(0, 0, 1, 1));
    ASSERT_EQ(list.Batches().size(), 3u);
    EXPECT_EQ(list.Batches()[0].texture, nullptr);
    EXPECT_EQ(list.Batches()[1].texture, fake);
    EXPECT_EQ(list.Batches()[1].indexCount, 6u);
    uint32_t total = 0;
    for (auto& b : list.Batches()) total += b.indexCount;
    EXPECT_EQ(total, list.Indices().size());
}

TEST(DrawListTest, DegenerateInputDrawsNothing) {
    DrawList list;
    const Vec2 two[] = {{0, 0}, {1, 1}};
    const Vec2 flat[] = {{0, 0}, {1, 0}, {2, 0}};
    list.AddConvexPolygon(two, Affine2{}, Color());
    list.AddPolygon(flat, Affine2{}, Color());
    list.AddEllipse({0, 0}, {1, 1}, Affine2{0, 0, 0, 0, 0, 0}, Color());
    list.AddPolyline(two, 0.f, Affine2{}, Color());
    EXPECT_TRUE(list.Empty());
}

// A pill-round button face (corner radius half its height) with a top-to-bottom gradient: the
// path has no near-duplicate points where the corner arcs meet, and the colours run from the
// top colour to the bottom one.
TEST(DrawListTest, RoundButtonGradientRunsTopToBottomWithoutSlivers) {
    const Color top = Color::Hex(0xF6C445), bottom = Color::Hex(0xD18B1F);
    Shape face = Shape::RoundedRect({0, 0}, {72, 72}, 36, top).WithGradient(bottom);
    DrawList list;
    AddShape(list, face, Affine2::TRS({100, 100}, 0, {1, 1}), Color(1, 1, 1, 1), /*yUp=*/false);
    ASSERT_FALSE(list.Empty());
    int minG = 255, maxG = 0;
    for (const auto& v : list.Vertices()) {
        if (v.a == 0) continue;
        minG = std::min<int>(minG, v.g);
        maxG = std::max<int>(maxG, v.g);
        // y down: the top of the button (small y) has the top colour.
        if (v.y < 70) {
            EXPECT_NEAR(v.g, top.g * 255, 12);
        }
        if (v.y > 130) {
            EXPECT_NEAR(v.g, bottom.g * 255, 12);
        }
    }
    EXPECT_GT(maxG - minG, 40);
    std::vector<Vec2> path;
    DrawList::RoundedRectPath(path, {0, 0}, {72, 72}, 36, 1.f);
    for (size_t i = 0; i < path.size(); ++i)
        EXPECT_GT(Vec2::Distance(path[i], path[(i + 1) % path.size()]), 0.5f) << "points " << i << " nearly coincide";
}

namespace {

struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void Grow(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

struct OutlineCase {
    const char* name;
    float width;     // pixels
    Affine2 toPixels;
};

class OutlineWidthTest : public ::testing::TestWithParam<OutlineCase> {};

}  // namespace

// The outline is an expanded fill behind the shape: its solid edge sits `width` − ½ px outside
// the fill's path and fades to nothing ½ px further, in pixels whatever the transform; the fill
// keeps its own rim on top. Two convex rings: (n − 2) fan + 2n rim triangles each.
TEST_P(OutlineWidthTest, OutlineEdgeIsWidthPixelsOutsideTheFill) {
    const auto& c = GetParam();
    const Color ink = Color::Hex(0x2B2140), fill = Color(1, 1, 1, 1);
    DrawList list;
    AddShape(list, Shape::Rect({0, 0}, {1, 1}, fill).WithOutline(c.width, ink), c.toPixels);
    const float side = DrawList::PixelScale(c.toPixels);
    Box solidInk, clearInk, solidFill;
    for (const auto& v : list.Vertices()) {
        const bool isInk = v.r == 0x2B && v.g == 0x21;
        if (isInk && v.a == 255) solidInk.Grow(v.x, v.y);
        if (isInk && v.a == 0) clearInk.Grow(v.x, v.y);
        if (!isInk && v.a == 255) solidFill.Grow(v.x, v.y);
    }
    EXPECT_NEAR(solidInk.x1 - solidInk.x0, side + 2 * (c.width - 0.5f), 1e-2f);
    EXPECT_NEAR(clearInk.y1 - clearInk.y0, side + 2 * (c.width + 0.5f), 1e-2f);
    EXPECT_NEAR(solidFill.x1 - solidFill.x0, side - 1.f, 1e-2f);
    EXPECT_EQ(list.Indices().size(), 3u * 2 * (2 + 8));
    // Ink is drawn first, the fill over it.
    EXPECT_EQ(list.Vertices().front().r, 0x2B);
    EXPECT_EQ(list.Vertices().back().r, 255);
}

INSTANTIATE_TEST_SUITE_P(Widths, OutlineWidthTest,
                         ::testing::Values(OutlineCase{"twoPixels", 2.f, Affine2{88, 0, 0, -88, 270, 480}},
                                           OutlineCase{"onePixel", 1.f, Affine2{40, 0, 0, 40, 100, 100}},
                                           OutlineCase{"thickMirrored", 3.5f, Affine2{-60, 0, 0, -60, 200, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A concave outlined polygon keeps a stroke band (an offset fill would fold at the notch), and
// its fill still leaves the notch empty.
TEST(DrawListTest, ConcaveOutlineLeavesTheNotchEmpty) {
    const std::vector<Vec2> l = {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}};
    DrawList list;
    AddShape(list, Shape::Polygon(l, Color(1, 1, 1, 1)).WithOutline(2), Affine2{});
    ASSERT_FALSE(list.Empty());
    // Nothing opaque deep in the notch (the band reaches at most 2 px into it).
    EXPECT_GT(NearestDistance(list, 32, 32, true), 8.f);
}

struct CullCase {
    const char* name;
    Vec2 center;  // pixels; the cull rectangle is 0..540 × 0..960
    bool drawn;
    size_t batches;  // shapes, then the text quad (20 px around the centre, no outline)
};

class DrawListCullTest : public ::testing::TestWithParam<CullCase> {};

// Shapes and text quads wholly outside the cull rectangle add nothing; any overlap, including
// only the outline or the soft edge, keeps the whole shape.
TEST_P(DrawListCullTest, OffScreenGeometryIsDropped) {
    const auto& c = GetParam();
    DrawList list;
    list.SetCullRect({0, 0, 540, 960});
    const Affine2 at = Affine2::TRS(c.center, 0, {1, 1});
    AddShape(list, Shape::Circle({}, 20, Color(1, 0, 0, 1)).WithOutline(2), at);
    AddShape(list, Shape::Line({{-20, 0}, {20, 0}}, 4, Color(1, 1, 1, 1)), at);
    const Vec2 quad[4] = {c.center + Vec2{-20, -20}, c.center + Vec2{20, -20}, c.center + Vec2{20, 20},
                          c.center + Vec2{-20, 20}};
    list.AddTexturedQuad(reinterpret_cast<SDL_Texture*>(0x10), quad, Color(1, 1, 1, 1));
    EXPECT_EQ(!list.Empty(), c.drawn);
    EXPECT_EQ(list.Batches().size(), c.batches);
    list.ClearCullRect();
    AddShape(list, Shape::Circle({}, 20, Color(1, 0, 0, 1)), at);
    EXPECT_FALSE(list.Empty()) << "without a cull rectangle everything is drawn";
}

INSTANTIATE_TEST_SUITE_P(Positions, DrawListCullTest,
                         ::testing::Values(CullCase{"inside", {270, 480}, true, 2},
                                           CullCase{"straddlingLeftEdge", {-10, 480}, true, 2},
                                           CullCase{"onlyOutlineInside", {-21, 480}, true, 1},
                                           CullCase{"farLeft", {-100, 480}, false, 0},
                                           CullCase{"belowBottom", {270, 1100}, false, 0},
                                           CullCase{"aboveTop", {270, -60}, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

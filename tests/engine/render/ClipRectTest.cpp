// Clip rectangles of the draw list (scroll viewports, input fields) on the software renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {
uint32_t PixelAt(SDL_Surface* s, int x, int y) { return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; }
}  // namespace

TEST(ClipRectTest, GeometryIsDrawnOnlyInsideNestedClipsAndFreelyAfterThePop) {
    auto renderer = Renderer::Software(64, 64);
    ASSERT_TRUE(renderer);
    renderer->Clear(Color(0, 0, 0, 1));
    DrawList list;
    list.PushClipRect({0, 0, 32, 32});
    list.PushClipRect({16, 16, 32, 32});  // intersects to 16..32 on both axes
    list.AddRect({32, 32}, {64, 64}, Affine2{}, Color(1, 0, 0, 1));
    list.PopClipRect();
    list.PopClipRect();
    list.AddRect({56, 56}, {8, 8}, Affine2{}, Color(0, 1, 0, 1));
    ASSERT_GE(list.Batches().size(), 2u);
    EXPECT_TRUE(list.Batches().front().clipped);
    EXPECT_FALSE(list.Batches().back().clipped);
    renderer->Draw(list);
    SDL_Surface* s = renderer->ReadPixels();
    ASSERT_NE(s, nullptr);
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {20, 20, 0xFF0000}, {30, 30, 0xFF0000},  // inside both clips
        {8, 8, 0x000000},   {40, 20, 0x000000}, {20, 40, 0x000000},  // outside one of them
        {56, 56, 0x00FF00},  // drawn after the pops
    };
    for (const Probe& p : probes) EXPECT_EQ(PixelAt(s, p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
    SDL_FreeSurface(s);
}

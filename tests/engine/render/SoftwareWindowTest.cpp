// A window whose renderer is SDL's software one draws with our own fill into an offscreen frame
// and shows it as one texture: the same pixels as the headless renderer, points still mapped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

uint32_t At(SDL_Surface* s, int x, int y) { return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; }

TEST(SoftwareWindow, DrawsWithOurFillAndShowsTheFrame) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 270, 480, 0);  // the frame is shown scaled
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        auto windowed = Renderer::ForWindow(window, false, 54, 96);
        auto headless = Renderer::Software(54, 96);
        ASSERT_TRUE(windowed && headless);
        EXPECT_NE(windowed->WindowSdl(), windowed->Sdl()) << "the software window draws offscreen";
        DrawList list;
        const Vec2 square[] = {{10, 10}, {40, 12}, {44, 60}, {8, 70}};
        list.AddConvexPolygon(square, Affine2{}, Color(0.9f, 0.2f, 0.1f, 1));
        for (Renderer* r : {windowed.get(), headless.get()}) {
            r->Clear(Color(0.1f, 0.3f, 0.8f, 1));
            r->Draw(list);
        }
        windowed->Present();
        SDL_Surface* a = windowed->ReadPixels();
        SDL_Surface* b = headless->ReadPixels();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->w, b->w);
        int differ = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) differ += At(a, x, y) != At(b, x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_NE(At(a, 25, 40), At(a, 2, 2)) << "the polygon was drawn";
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        // Window points map through the window's renderer: its centre is the frame's centre.
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(windowed->WindowSdl(), 135, 240, &lx, &ly);
        EXPECT_NEAR(lx, 27, 1);
        EXPECT_NEAR(ly, 48, 1);
    }
    SDL_DestroyWindow(window);
}

}  // namespace

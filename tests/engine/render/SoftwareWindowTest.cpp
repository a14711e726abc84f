// A window whose renderer is SDL's software one draws with our own fill into an offscreen frame
// and shows it as one texture: the same pixels as the headless renderer, points still mapped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <memory>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/FrameMemo.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

// Pitch is in bytes, so it is divided by 4 to step in 32-bit pixels; rows may be padded, which is
// why the width is not used instead. The surface must hold 4-byte pixels and x, y must lie inside
// it, as nothing here checks either.
uint32_t At(SDL_Surface* s, int x, int y) { return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; }

TEST(SoftwareWindow, DrawsWithOurFillAndShowsTheFrame) {
    // The last argument 0 keeps a driver already chosen in the environment, and "dummy" lets the
    // test run without a display. It must be set before the video subsystem starts, since SDL
    // picks its driver then.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 270, 480, 0);  // the frame is shown scaled
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        // The inner block makes both renderers go out of scope before SDL_DestroyWindow, as the
        // windowed one draws into that window. Window and frame differ by a factor of 5 each way:
        // 270 / 54 and 480 / 96.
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
        // The windowed frame is read back after Present, so this also proves that showing the
        // frame leaves its pixels readable.
        windowed->Present();
        SDL_Surface* a = windowed->ReadPixels();
        SDL_Surface* b = headless->ReadPixels();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->w, b->w);
        // Mismatches are counted over the whole frame and checked once, so a broken fill gives one
        // failure with its size instead of thousands. All 32 bits are compared, without tolerance.
        int differ = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) differ += At(a, x, y) != At(b, x, y);
        EXPECT_EQ(differ, 0);
        // Guards against two equally blank frames passing: (25, 40) is well inside the polygon,
        // while (2, 2) is outside it because no corner has x below 8 or y below 10.
        EXPECT_NE(At(a, 25, 40), At(a, 2, 2)) << "the polygon was drawn";
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        // Window points map through the window's renderer: its centre is the frame's centre.
        float lx = 0, ly = 0;
        // Window points are scaled down by 5: 135 / 5 = 27 and 240 / 5 = 48.
        SDL_RenderWindowToLogical(windowed->WindowSdl(), 135, 240, &lx, &ly);
        EXPECT_NEAR(lx, 27, 1);
        EXPECT_NEAR(ly, 48, 1);
    }
    SDL_DestroyWindow(window);
}

// --- frames identical to the last one ---------------------------------------------------------

// A window shown 1:1 (frame 54×96), so what the window holds can be read pixel for pixel.
class UnchangedFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 54, 96, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = Renderer::ForWindow(window, false, 54, 96);
        ASSERT_TRUE(renderer);
    }
    // Runs even when SetUp stopped at a failed assertion, so the window may still be null. The
    // renderer goes first because it was made for this window.
    void TearDown() override {
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
    }
    // One frame: a square at x..x+20, as the scene renderer draws it (clear, draw, present).
    void Frame(float x, Color background = Color(0.1f, 0.3f, 0.8f, 1)) {
        // A new list is built for every call, so two equal frames can be recognised only by their
        // contents, not by being the same object.
        DrawList list;
        const Vec2 square[] = {{x, 30}, {x + 20, 30}, {x + 20, 60}, {x, 60}};
        list.AddConvexPolygon(square, Affine2{}, Color(0.9f, 0.2f, 0.1f, 1));
        renderer->Clear(background);
        renderer->Draw(list);
        renderer->Present();
    }
    // What the window shows (its surface), and what a screenshot would read.
    uint32_t Shown(int x, int y) { return At(SDL_GetWindowSurface(window), x, y) & 0xFFFFFF; }
    // The mask drops the top byte, so Shown and Read compare colour alone. The surface belongs to
    // the caller and is freed here; a failed read gives 0, and SDL_FreeSurface accepts null.
    uint32_t Read(int x, int y) {
        SDL_Surface* s = renderer->ReadPixels();
        uint32_t v = s ? At(s, x, y) & 0xFFFFFF : 0;
        SDL_FreeSurface(s);
        return v;
    }
    SDL_Window* window = nullptr;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(UnchangedFrameTest, IsSkippedWhileTheWindowKeepsShowingItAndTheNextChangeIsShown) {
    Frame(5);
    // The square covers x 5 to 25 and y 30 to 60, so (15, 45) is inside it and (45, 10) is
    // background.
    const uint32_t red = Shown(15, 45), blue = Shown(45, 10);
    ASSERT_NE(red, blue);
    EXPECT_EQ(renderer->UnchangedFrames(), 0u);

    Frame(5);
    EXPECT_EQ(renderer->UnchangedFrames(), 1u) << "the same frame again is not drawn";
    EXPECT_EQ(Shown(15, 45), red);
    EXPECT_EQ(Read(15, 45), red) << "a screenshot of a skipped frame still reads the picture";

    // The square now covers x 30 to 50: (15, 45) turns to background and (40, 45) is covered. The
    // counter stays at 1 because this frame had to be drawn.
    Frame(30);  // only vertex positions change
    EXPECT_EQ(renderer->UnchangedFrames(), 1u);
    EXPECT_EQ(Shown(15, 45), blue) << "where the square was";
    EXPECT_EQ(Shown(40, 45), red) << "where it went";

    Frame(30, Color(0.2f, 0.7f, 0.2f, 1));  // only the background changes
    EXPECT_EQ(renderer->UnchangedFrames(), 1u);
    EXPECT_NE(Shown(5, 10), blue);

    // Invalidate works for one frame: the next repeat is drawn and leaves the counter at 1, and
    // the repeat after it is skipped again, giving 2.
    renderer->Invalidate();  // the window lost its pixels (exposed, resized)
    Frame(30, Color(0.2f, 0.7f, 0.2f, 1));
    EXPECT_EQ(renderer->UnchangedFrames(), 1u) << "after Invalidate the same frame is drawn and shown again";
    Frame(30, Color(0.2f, 0.7f, 0.2f, 1));
    EXPECT_EQ(renderer->UnchangedFrames(), 2u);
}

TEST(FrameMemo, OnlyAnExactRepeatOfTheLastFrameIsTheSame) {
    // Textures are compared by identity, never used.
    auto* textureA = reinterpret_cast<SDL_Texture*>(uintptr_t{0x1000});
    auto* textureB = reinterpret_cast<SDL_Texture*>(uintptr_t{0x2000});
    // A frame: a red triangle, a textured quad, then a clipped triangle.
    struct Frame {
        // The defaults are the base frame; a case overrides one field, so a wrong answer points to
        // that field. A null texture means textureA, filled in by build.
        Color triangle = Color(0, 0, 1, 1);
        float x = 1;
        SDL_Texture* texture = nullptr;
        Rect clip{0, 0, 10, 10};
    };
    auto build = [&](Frame f, DrawList& l) {
        if (!f.texture) f.texture = textureA;
        const Vec2 big[] = {{0, 0}, {40, 0}, {20, 30}};
        l.AddConvexPolygon(big, Affine2{}, Color(1, 0, 0, 1));
        const Vec2 quad[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
        l.AddTexturedQuad(f.texture, quad, Color(1, 1, 1, 1));
        // The triangle lies within x 1 to 9 and y 1 to 9, inside both the 10 and the 11 wide clip.
        // The clip case therefore expects a difference even where the picture would hardly change.
        l.PushClipRect(f.clip);
        const Vec2 tri[] = {{f.x, 1}, {9, 1}, {5, 9}};
        l.AddConvexPolygon(tri, Affine2{}, f.triangle);
        l.PopClipRect();
    };
    const Color clear(0.1f, 0.2f, 0.3f, 1);
    struct Case {
        const char* what;
        Frame frame;
        Color clear;
        uint64_t textGeneration;
        bool same;
    } cases[] = {
        {"nothing", {}, clear, 7, true},
        {"the clear colour", {}, Color(0.1f, 0.2f, 0.31f, 1), 7, false},
        {"a text texture made or dropped", {}, clear, 8, false},
        {"a vertex colour", {.triangle = Color(0, 0, 0.5f, 1)}, clear, 7, false},
        {"a vertex position", {.x = 1.5f}, clear, 7, false},
        {"a texture", {.texture = textureB}, clear, 7, false},
        {"a clip rectangle", {.clip = Rect{0, 0, 11, 10}}, clear, 7, false},
    };
    for (const Case& c : cases) {
        DrawList first, next;
        build({}, first);
        build(c.frame, next);
        FrameMemo memo;
        // Same both compares and remembers: the first call returns false but stores the frame,
        // which is why the identical second call returns true.
        EXPECT_FALSE(memo.Same(clear, first, 7)) << "nothing is remembered yet";
        ASSERT_TRUE(memo.Same(clear, first, 7));
        EXPECT_EQ(memo.Same(c.clear, next, c.textGeneration), c.same) << c.what;
        memo.Forget();
        EXPECT_FALSE(memo.Same(c.clear, next, c.textGeneration)) << c.what << ": after Forget";
    }
}

TEST(SoftwareWindow, AGraphicsDeviceNodeIsLookedForUnderDev) {
    // "driver" checks that the name is matched whole, not by its first letters "dri", and "null"
    // that an ordinary device does not count.
    struct Case {
        const char* node;  // made under a scratch /dev; null: nothing
        bool directory;
        bool visible;
    } cases[] = {{nullptr, false, false}, {"dri", true, true}, {"nvidiactl", false, true},
                 {"nvidia0", false, true}, {"null", false, false}, {"driver", true, false}};
    for (const Case& c : cases) {
        // The process id keeps parallel runs apart, and removing the directory first clears what
        // an aborted run left behind.
        const std::filesystem::path dev =
            std::filesystem::temp_directory_path() / ("ss-dev-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dev);
        std::filesystem::create_directories(dev);
        if (c.node && c.directory) std::filesystem::create_directory(dev / c.node);
        // A plain one-byte file stands in for the device node, so the lookup must not insist on a
        // real device.
        if (c.node && !c.directory) std::ofstream(dev / c.node).put('\0');
#ifdef __linux__
        EXPECT_EQ(Renderer::GpuDeviceVisible(dev.string()), c.visible) << (c.node ? c.node : "(empty)");
#else
        // Outside Linux the answer is true for every case, even an empty directory.
        EXPECT_TRUE(Renderer::GpuDeviceVisible(dev.string()));
#endif
        std::filesystem::remove_all(dev);
    }
}

TEST(SoftwareWindow, OpenGlOnTheProcessorIsToldApartFromAGpu) {
    // The AMD entry mentions LLVM yet is a GPU, so that word alone cannot decide. An empty name
    // counts as not being on the processor.
    struct Case {
        const char* glRenderer;
        bool cpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"SWR (LLVM 12.0.0, 256 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Renderer::IsCpuGlRenderer(c.glRenderer), c.cpu) << c.glRenderer;
}

}  // namespace

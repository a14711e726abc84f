// A window whose renderer is SDL's software one draws with our own fill into an offscreen frame
// and shows it as one texture: the same pixels as the headless renderer, points still mapped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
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
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Five times the frame: filled at the largest scale, 4, and shown scaled the rest.
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 270, 480, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        auto windowed = Renderer::ForWindow(window, false, 54, 96);
        ASSERT_TRUE(windowed);
        EXPECT_EQ(windowed->FrameScale(), 4.f);
        auto headless = Renderer::Software(54, 96, windowed->FrameScale());
        ASSERT_TRUE(headless);
        EXPECT_NE(windowed->WindowSdl(), windowed->Sdl()) << "the software window draws offscreen";
        DrawList list;
        list.SetOutputScale(windowed->FrameScale());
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
        EXPECT_NE(At(a, 25 * 4, 40 * 4), At(a, 2, 2)) << "the polygon was drawn";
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

// A window larger than its frame fills the frame at the window's resolution (whole quarter
// steps), follows it when the window is resized, and still maps window points to logical ones.
TEST(SoftwareWindow, FillsItsFrameAtTheWindowsResolution) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 108, 192, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        auto r = Renderer::ForWindow(window, false, 54, 96);
        ASSERT_TRUE(r);
        auto frame = [&] {
            r->FitToOutput();
            DrawList list;
            list.SetOutputScale(r->FrameScale());
            const Vec2 square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
            list.AddConvexPolygon(square, Affine2{}, Color(1, 0, 0, 1));
            r->Clear(Color(0, 0, 1, 1));
            r->Draw(list);
            ASSERT_NE(r->Text("7", 12, TextStyle{}), nullptr);
            r->Present();
        };
        struct Case {
            int w, h;
            float scale;
        } cases[] = {{108, 192, 2.f}, {162, 288, 3.f}, {54, 96, 1.f}, {80, 150, 1.25f}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.w);
            SDL_SetWindowSize(window, c.w, c.h);
            frame();
            EXPECT_EQ(r->FrameScale(), c.scale);
            EXPECT_EQ(r->TextCacheSize(), 1u) << "lines of another scale were dropped";
            SDL_Surface* read = r->ReadPixels();
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->w, int(54 * c.scale + 0.5f));
            // The frame's edge pixel inside the square: one frame pixel of rim, no more.
            const int inside = int(std::ceil(10 * c.scale)), outside = int(std::floor(10 * c.scale)) - 1;
            EXPECT_EQ(At(read, inside + 1, inside + 1) & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(At(read, outside, outside) & 0xFFFFFF, 0x0000FFu);
            SDL_FreeSurface(read);
            // What the window shows: the square where the logical picture puts it.
            SDL_Surface* shown = SDL_GetWindowSurface(window);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(At(shown, c.w * 20 / 54, c.h * 20 / 96) & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(At(shown, c.w * 40 / 54, c.h * 60 / 96) & 0xFFFFFF, 0x0000FFu);
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(r->WindowSdl(), c.w / 2, c.h / 2, &lx, &ly);
            EXPECT_NEAR(lx, 27, 1);
            EXPECT_NEAR(ly, 48, 1);
        }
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
    // Textures and text images are compared by identity, never used.
    auto* textureA = reinterpret_cast<SDL_Texture*>(uintptr_t{0x1000});
    auto* textureB = reinterpret_cast<SDL_Texture*>(uintptr_t{0x2000});
    const TextImage imageA, imageB;
    // A frame: a red triangle, a textured quad, a text line, then a clipped triangle.
    struct Frame {
        Color triangle = Color(0, 0, 1, 1);
        float x = 1;
        SDL_Texture* texture = nullptr;
        const TextImage* image = nullptr;
        Rect clip{0, 0, 10, 10};
    };
    auto build = [&](Frame f, DrawList& l) {
        if (!f.texture) f.texture = textureA;
        if (!f.image) f.image = &imageA;
        const Vec2 big[] = {{0, 0}, {40, 0}, {20, 30}};
        l.AddConvexPolygon(big, Affine2{}, Color(1, 0, 0, 1));
        const Vec2 quad[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
        l.AddTexturedQuad(f.texture, quad, Color(1, 1, 1, 1));
        l.AddImageQuad(f.image, quad, Color(1, 1, 1, 1));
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
        {"a text image", {.image = &imageB}, clear, 7, false},
        {"a clip rectangle", {.clip = Rect{0, 0, 11, 10}}, clear, 7, false},
    };
    for (const Case& c : cases) {
        DrawList first, next;
        build({}, first);
        build(c.frame, next);
        FrameMemo memo;
        EXPECT_FALSE(memo.Same(clear, first, 7)) << "nothing is remembered yet";
        ASSERT_TRUE(memo.Same(clear, first, 7));
        EXPECT_EQ(memo.Same(c.clear, next, c.textGeneration), c.same) << c.what;
        memo.Forget();
        EXPECT_FALSE(memo.Same(c.clear, next, c.textGeneration)) << c.what << ": after Forget";
    }
}

// A change wholly under an opaque fill drawn after it changes no pixel: nothing is redrawn
// there; in a frame kept in two layers, the lower layer still follows it unless the fill is in
// that layer too.
TEST(FrameMemo, WhatAnOpaqueFillAboveHidesIsNotRedrawn) {
    struct Case {
        const char* what;
        float coverAlpha;
        bool coverFirst;   // the cover drawn before the square instead of after it
        float squareX;     // the square's left edge before it moves 4 pixels right
        Rect clip;         // the cover's clip
        size_t layerItems; // a lower layer of this many items (0: none)
        bool redrawn, belowRedrawn;
    } cases[] = {
        {"under an opaque cover", 1.f, false, 100, {0, 0, 300, 300}, 0, false, false},
        {"under a translucent cover", 0.99f, false, 100, {0, 0, 300, 300}, 0, true, false},
        {"over the cover", 1.f, true, 100, {0, 0, 300, 300}, 0, true, false},
        {"at the cover's edge", 1.f, false, 146, {0, 0, 300, 300}, 0, true, false},
        {"where the cover is clipped away", 1.f, false, 100, {0, 0, 105, 300}, 0, true, false},
        {"under a cover in the upper layer", 1.f, false, 100, {0, 0, 300, 300}, 1, false, true},
        {"under a cover in the lower layer", 1.f, false, 100, {0, 0, 300, 300}, 2, false, false},
    };
    for (const Case& c : cases) {
        auto build = [&](float x, DrawList& l) {
            auto cover = [&] {
                l.BeginItem();
                l.PushClipRect(c.clip);
                l.AddRect({100, 100}, {100, 100}, Affine2{}, Color(0.2f, 0.5f, 0.3f, c.coverAlpha));
                l.PopClipRect();
            };
            if (c.coverFirst) cover();
            l.BeginItem();
            l.AddRect({x, 100}, {6, 6}, Affine2{}, Color(0.9f, 0.2f, 0.1f, 1));
            if (!c.coverFirst) cover();
        };
        DrawList first, next;
        build(c.squareX, first);
        build(c.squareX + 4, next);
        FrameMemo memo;
        std::vector<PixelRect> rects, below;
        const Color clear(0.1f, 0.2f, 0.3f, 1);
        ASSERT_EQ(memo.Compare(clear, first, 1, 300, 300, rects), FrameMemo::Change::All);
        EXPECT_EQ(memo.Compare(clear, next, 1, 300, 300, rects, c.layerItems, &below), FrameMemo::Change::Some) << c.what;
        EXPECT_EQ(!rects.empty(), c.redrawn) << c.what;
        EXPECT_EQ(!below.empty(), c.belowRedrawn) << c.what;
    }
}

// --- frames redrawn in part ------------------------------------------------------------------

// A small scene, drawable by drawable as the scene renderer lays it out: a still gradient sky,
// squares moving under a still translucent disc and under a still text line, a clipped shape
// moving inside its clip, a blinking patch over it, and sometimes one drawable more.
struct PartScene {
    float x = 10;
    bool blink = false;
    bool extra = false;
};

void BuildPartScene(Renderer& r, const PartScene& s, DrawList& l) {
    l.BeginItem();
    l.AddGradientRect({60, 80}, {120, 160}, 0, Affine2{}, Color::Hex(0x7FB8E8), Color::Hex(0xF0D9A0), false);
    l.BeginItem();
    l.AddRect({s.x, 22}, {14, 14}, Affine2{}, Color(0.9f, 0.2f, 0.1f, 1));
    l.BeginItem();
    l.AddCircle({50, 26}, 16, Affine2{}, Color(0.2f, 0.8f, 0.3f, 0.5f));
    l.BeginItem();
    l.AddRect({s.x + 5, 66}, {10, 10}, Affine2{}, Color(0.1f, 0.1f, 0.6f, 0.8f));
    l.BeginItem();
    if (const TextTexture* t = r.Text("128", 16, TextStyle{})) {
        const Vec2 corners[4] = {{30, 58}, {30.f + float(t->width), 58}, {30.f + float(t->width), 58.f + float(t->height)},
                                 {30, 58.f + float(t->height)}};
        ASSERT_NE(t->image, nullptr);
        l.AddImageQuad(t->image, corners, Color(1, 1, 1, 1));
    }
    l.BeginItem();
    l.PushClipRect({70, 100, 30, 30});
    l.AddEllipse({s.x + 30, 115}, {18, 9}, Affine2{}, Color(0.8f, 0.5f, 0.1f, 0.9f));
    l.PopClipRect();
    l.BeginItem();
    l.AddRect({86, 110}, {12, 12}, Affine2{}, s.blink ? Color(1, 1, 1, 1) : Color(0.3f, 0.1f, 0.3f, 1));
    // A still crowd of dots, enough geometry for the fill to be shared over the threads.
    l.BeginItem();
    for (int i = 0; i < 240; ++i)
        l.AddCircle({4.f + float(i % 24) * 5.f, 84.f + float(i / 24) * 1.5f}, 1.5f, Affine2{}, Color(0.9f, 0.9f, 0.2f, 0.5f));
    if (s.extra) {
        l.BeginItem();
        l.AddCircle({20, 140}, 6, Affine2{}, Color(0, 0, 0, 0.6f));
    }
}

// The frames of the part scene: the squares and the clipped shape move, the patch blinks now and
// then; one frame comes twice; a drawable comes and goes; then for a while only the patch
// changes (the topmost change settles elsewhere, so the kept lower layer is made again higher
// up), and at last the squares move again under it.
std::vector<PartScene> PartFrames() {
    std::vector<PartScene> frames;
    for (int i = 0; i < 14; ++i) frames.push_back({10.f + 4.5f * float(i), i / 3 % 2 == 1, i == 9});
    frames.insert(frames.begin() + 5, frames[4]);  // one frame again, unchanged
    for (int i = 0; i < 40; ++i) frames.push_back({frames.back().x, i % 2 == 0, false});
    for (int i = 1; i <= 3; ++i) frames.push_back({frames.back().x + 3.f * float(i), false, false});
    return frames;
}

// A renderer that redraws only around what changed (the software window, or one over its own
// surface asked to) gives, frame after frame, exactly what the headless renderer draws in full,
// and the window shows it.
TEST(SoftwareWindow, FramesRedrawnInPartEqualWholeFrames) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    constexpr int kW = 120, kH = 160;
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, kW, kH, 0);  // shown 1:1
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const std::vector<PartScene> frames = PartFrames();
    for (const bool inWindow : {true, false}) {
        SCOPED_TRACE(inWindow ? "the software window" : "a renderer over its own surface");
        auto kept = inWindow ? Renderer::ForWindow(window, false, kW, kH) : Renderer::Software(kW, kH);
        auto whole = Renderer::Software(kW, kH);
        ASSERT_TRUE(kept && whole);
        if (!inWindow) kept->SetRedrawInPart(true);
        EXPECT_TRUE(kept->RedrawsInPart());
        EXPECT_FALSE(whole->RedrawsInPart());
        kept->SetFillThreads(3);  // the rectangles are shared over the threads too
        const Color clear(0.1f, 0.3f, 0.8f, 1);
        for (size_t f = 0; f < frames.size(); ++f) {
            for (Renderer* r : {kept.get(), whole.get()}) {
                DrawList list;
                BuildPartScene(*r, frames[f], list);
                r->Clear(clear);
                r->Draw(list);
                r->Present();
            }
            SDL_Surface* a = kept->ReadPixels();
            SDL_Surface* b = whole->ReadPixels();
            SDL_Surface* shown = inWindow ? SDL_GetWindowSurface(window) : nullptr;
            ASSERT_TRUE(a && b && (shown || !inWindow));
            int differ = 0, shownDiffer = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    differ += At(a, x, y) != At(b, x, y);
                    if (shown) shownDiffer += (At(shown, x, y) & 0xFFFFFF) != (At(b, x, y) & 0xFFFFFF);
                }
            EXPECT_EQ(differ, 0) << "frame " << f;
            EXPECT_EQ(shownDiffer, 0) << "frame " << f << " as the window shows it";
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
        }
        EXPECT_EQ(kept->UnchangedFrames(), 1u);
        // Every frame but the first, the repeat and the two where a drawable came and went.
        EXPECT_EQ(kept->PartFrames(), frames.size() - 4);
        EXPECT_LT(kept->DrawnPixels(), uint64_t(kW * kH) * (frames.size() - 1) / 2) << "most pixels were left alone";
    }
    SDL_DestroyWindow(window);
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
    struct Case {
        const char* glRenderer;
        bool cpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"SWR (LLVM 12.0.0, 256 bits)", true},
        // The browser's WebGL, as Chromium names it to the page without a GPU and on phones.
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
        {"ANGLE (Qualcomm, Adreno (TM) 640, OpenGL ES 3.2)", false},
        {"Apple GPU", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Renderer::IsCpuGlRenderer(c.glRenderer), c.cpu) << c.glRenderer;
}

}  // namespace

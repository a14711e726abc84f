// A frame drawn by the software renderer over several threads: plain fills and text lines in
// bands of rows must give the picture of drawing each part in turn on one thread.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Shape.h"

using namespace engine;

namespace {

constexpr int kW = 180, kH = 240;

// Enough circles to be split over the threads, a line of text over them, then an opaque bar
// over part of the text and more circles: each part into its own list, or all into `lists[0]`.
void Build(Renderer& r, DrawList* lists[3]) {
    // Apart, so their translucent rims blend over the background only once each.
    for (int i = 0; i < 200; ++i) {
        const Affine2 m{5, 0, 0, -5, 6.f + float(i % 10) * 17.3f, 8.f + float(i / 10) * 11.9f};
        AddShape(*lists[0], Shape::Circle({}, 1, Color::Hex(0x3A7BD5)).WithGradient(Color::Hex(0xC98A1B)).WithOutline(2), m);
    }
    RenderContext ctx{*lists[1], &r, Affine2{}, 1.f};
    ctx.yUp = false;
    ctx.DrawText("8888", 60, TextStyle{Color(1, 1, 1, 1), Color::Hex(0x2B2140), 3.f, true},
                 Affine2::TRS({90, 120}, 0, {1, 1}));
    lists[2]->AddRect({90, 120}, {30, 80}, Affine2{}, Color::Hex(0x20A040));
    for (int i = 0; i < 100; ++i) lists[2]->AddCircle({5.f + float(i) * 1.7f, 220.f}, 4, Affine2{}, Color(1, 0, 0, 0.5f));
}

// threads == 0: the parts as three lists, one Draw each, on one thread.
std::vector<uint32_t> Frame(int threads) {
    auto r = Renderer::Software(kW, kH);
    r->SetFillThreads(std::max(threads, 1));
    DrawList parts[3];
    std::vector<uint32_t> out;
    for (int frame = 0; frame < 3; ++frame) {  // the workers are reused from frame to frame
        for (DrawList& l : parts) l.Clear();
        DrawList* all[3] = {&parts[0], &parts[0], &parts[0]};
        DrawList* each[3] = {&parts[0], &parts[1], &parts[2]};
        Build(*r, threads == 0 ? each : all);
        r->Clear(Color::Hex(0x102030));
        for (const DrawList& l : parts) r->Draw(l);
    }
    SDL_Surface* s = r->ReadPixels();
    EXPECT_NE(s, nullptr);
    if (!s) return out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

TEST(FillThreadsTest, ThreadedFramesMatchDrawingEachPartInTurn) {
    const auto reference = Frame(0);
    ASSERT_EQ(reference.size(), size_t(kW * kH));
    for (int threads : {1, 2, 4}) {
        const auto frame = Frame(threads);
        ASSERT_EQ(frame.size(), reference.size());
        size_t differing = 0;
        for (size_t i = 0; i < reference.size(); ++i) differing += reference[i] != frame[i];
        EXPECT_EQ(differing, 0u) << threads << " threads";
    }
    auto at = [&](int x, int y) { return reference[size_t(y * kW + x)]; };
    const uint32_t cover = 0xFF000000u | uint32_t(0x20A040);
    size_t covered = 0;
    for (int y = 82; y < 158; ++y)
        for (int x = 77; x < 103; ++x) covered += at(x, y) == cover;
    EXPECT_EQ(covered, size_t(76 * 26)) << "the bar over the text";
    size_t white = 0, outline = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 20; x < 70; ++x) {
            white += (at(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
            outline += (at(x, y) & 0xFFFFFFu) == 0x2B2140u;
        }
    EXPECT_GT(white, 20u) << "text over the circles";
    EXPECT_GT(outline, 20u) << "text over the circles";
}

// A frame of nothing but labels (a crowd's strength numbers), heavy enough to be shared over the
// threads: every band must hold exactly its rows of every line, whatever the line's size, tint
// or turn, as one thread draws them.
TEST(FillThreadsTest, AFrameOfLabelsIsTheSameOnAnyNumberOfThreads) {
    auto frame = [](int threads) {
        auto r = Renderer::Software(kW, kH);
        r->SetFillThreads(threads);
        DrawList list;
        RenderContext ctx{list, r.get(), Affine2{}, 1.f};
        ctx.yUp = false;
        const TextStyle style{Color::Hex(0xFFE9A8), Color::Hex(0x2B2140), 1.5f, true};
        for (int i = 0; i < 1200; ++i) {
            const int n = i % 150;  // each line made once, drawn eight times
            const float size = 9.f + float(n % 7) * 1.9f, turn = i % 11 == 0 ? 0.4f : 0.f;
            ctx.tint = Color(1, 1, 1, i % 5 == 0 ? 0.6f : 1.f);
            ctx.DrawText(std::to_string(n), size, style,
                         Affine2::TRS({float(i * 37 % kW) + 0.3f, float(i * 53 % kH) + 0.6f}, turn, {1, 1}));
        }
        r->Clear(Color::Hex(0x102030));
        r->Draw(list);
        std::vector<uint32_t> out;
        SDL_Surface* s = r->ReadPixels();
        if (!s) return out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
        SDL_FreeSurface(s);
        return out;
    };
    const auto one = frame(1);
    ASSERT_EQ(one.size(), size_t(kW * kH));
    size_t inked = 0;
    for (uint32_t p : one) inked += (p & 0xFFFFFFu) != 0x102030u;
    EXPECT_GT(inked, one.size() / 2) << "the labels cover the frame";
    for (int threads : {2, 4}) {
        const auto many = frame(threads);
        ASSERT_EQ(many.size(), one.size());
        size_t differing = 0;
        for (size_t i = 0; i < one.size(); ++i) differing += one[i] != many[i];
        EXPECT_EQ(differing, 0u) << threads << " threads";
    }
}

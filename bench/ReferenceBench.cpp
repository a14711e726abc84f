// The references the frame figures are read against, measured in the same run: clearing and
// copying one 540×960 frame (the least any frame costs), and the 300-character scene of
// RenderBench drawn by Cairo (a packaged rasteriser, when installed) from the same shapes at the
// same places: every frame from the shapes (the moving case), and each character drawn once
// into a small image and painted from it (the posed case, as our cached pictures).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchCharacter.h"

#include "engine/render/Renderer.h"

namespace {

// Times bulk memory writes over one frame buffer, then, when SS_HAVE_CAIRO is defined, Cairo
// drawing into an image of the same size. CharacterAt places character i in pixels, ShapePath
// leaves an outline on the context, DrawCharacter fills and strokes it, and Label adds the number
// on top. CairoFrame owns the surface and context that a benchmark reuses for all its iterations.
// Each Cairo iteration clears, draws and then flushes, so one iteration is one finished frame.
constexpr int kW = engine::Renderer::kLogicalWidth, kH = engine::Renderer::kLogicalHeight;

}  // namespace

static void BM_ReferenceFrameMemset(benchmark::State& state) {
    std::vector<uint32_t> frame(size_t(kW) * kH);
    // Counts up so that successive frames write different bytes; it wraps from 255 to 0
    // harmlessly.
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(frame.data(), ++value, frame.size() * 4);
        benchmark::DoNotOptimize(frame.data());
        // Together with DoNotOptimize this makes the written pixels count as observed; without
        // them the compiler could drop the memset.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceFrameMemset)->Unit(benchmark::kMillisecond);

static void BM_ReferenceFrameMemcpy(benchmark::State& state) {
    // Filling both buffers here touches their memory before timing starts, so the loop measures
    // copying and not first-time page mapping.
    std::vector<uint32_t> from(size_t(kW) * kH, 0xFF336699u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        // Changes one source pixel so that no two successive copies are identical and the copy
        // can't be moved out of the loop.
        from[0] ^= 1;
    }
}
BENCHMARK(BM_ReferenceFrameMemcpy)->Unit(benchmark::kMillisecond);

#ifdef SS_HAVE_CAIRO
#include <cairo.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Shape.h"

namespace {

using engine::Affine2;
using engine::Color;
using engine::Shape;
using engine::ShapeKind;
using engine::Vec2;

// World units to pixels as the default camera maps them (540×960, half height kDefaultSize).
Affine2 CharacterAt(int i, float shift) {
    const float ppu = float(kH) / (2 * engine::Camera::kDefaultSize);
    // Fifteen characters to a row: i = 17 is column 2, row 1, so x = -2.8 + 0.8 = -2.0 and y = -5
    // + 0.5 = -4.5, before the shift.
    const float x = -2.8f + float(i % 15) * 0.4f + shift, y = -5.f + float(i / 15) * 0.5f;
    // The negative d flips y, as world y grows upwards and pixel rows grow downwards; world (0, 0)
    // lands at the frame's centre.
    return Affine2{ppu, 0, 0, -ppu, float(kW) / 2 + x * ppu, float(kH) / 2 - y * ppu};
}

void SetColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Adds the outline in the shape's own units and leaves painting to the caller. Cairo's save and
// restore cover the transform but not the path, so the points stay where they were placed after
// the restore.
void ShapePath(cairo_t* cr, const Shape& s) {
    cairo_save(cr);
    cairo_translate(cr, s.offset.x, s.offset.y);
    cairo_rotate(cr, double(s.rotation) * M_PI / 180.0);
    const double w = s.size.x, h = s.size.y;
    if (s.kind == ShapeKind::Ellipse) {
        // Scaling a unit circle by the half sizes gives the ellipse; the scale is undone before
        // any stroke, so it can't distort the line width.
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    } else {
        // A capsule's radius is half its height, making its ends half circles. A box's radius is
        // capped at half its shorter side: for 0.16 by 0.2 the cap is 0.08, so 0.05 stands but 0.1
        // would become 0.08.
        const double r = s.kind == ShapeKind::Capsule ? h / 2 : std::min<double>(s.cornerRadius, std::min(w, h) / 2);
        const double x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2;
        // Keeps Cairo from drawing a line from an earlier current point to the first arc. The
        // straight sides come from Cairo joining each arc to the next, and close_path adds the
        // last one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
        cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    cairo_restore(cr);
}

void DrawCharacter(cairo_t* cr, const std::vector<Shape>& shapes, const Affine2& m) {
    cairo_matrix_t mx;
    cairo_matrix_init(&mx, m.a, m.b, m.c, m.d, m.tx, m.ty);
    for (const Shape& s : shapes) {
        cairo_save(cr);
        cairo_transform(cr, &mx);
        ShapePath(cr, s);
        // Back to pixel space before painting: gradient points and line widths below are therefore
        // in pixels, which is why they go through m by hand.
        cairo_restore(cr);
        if (s.feather > 0) {  // the soft shadow: a radial fade
            cairo_pattern_t* p = cairo_pattern_create_radial(m.tx, m.ty, 0, m.tx, m.ty, double(s.size.x) * m.a / 2);
            cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, s.fill.a);
            cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            continue;
        }
        if (s.gradientBottom) {
            const Vec2 top = m.Apply(s.offset + Vec2{0, s.size.y / 2}), bottom = m.Apply(s.offset - Vec2{0, s.size.y / 2});
            cairo_pattern_t* p = cairo_pattern_create_linear(top.x, top.y, bottom.x, bottom.y);
            cairo_pattern_add_color_stop_rgba(p, 0, s.fill.r, s.fill.g, s.fill.b, s.fill.a);
            const Color b = *s.gradientBottom;
            cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
            cairo_set_source(cr, p);
            // Dropping our reference is fine before the fill, as the context holds its own on the
            // source pattern.
            cairo_pattern_destroy(p);
        } else {
            SetColor(cr, s.fill);
        }
        if (s.outlineWidth > 0) {
            // Keeps the path for the stroke, which a plain fill would clear. The stroke is centred
            // on the edge, so a width of 2 puts one pixel on either side.
            cairo_fill_preserve(cr);
            SetColor(cr, s.outlineColor);
            cairo_set_line_width(cr, s.outlineWidth);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }
}

void Label(cairo_t* cr, int i, const Affine2& m) {
    const std::string text = std::to_string(10 + i);
    // Must precede the measuring, as the extents depend on the font size; m.a turns 0.3 world
    // units into pixels.
    cairo_set_font_size(cr, 0.3 * m.a);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    const Vec2 at = m.Apply({0, 0.9f});
    // Text is placed by its baseline, so half the height is added downwards to centre it on the
    // point.
    cairo_move_to(cr, at.x - e.width / 2, at.y + e.height / 2);
    SetColor(cr, Color(1, 1, 1, 1));
    cairo_show_text(cr, text.c_str());
}

struct CairoFrame {
    // Declared before cr, whose initialiser uses it; members are initialised in declaration order.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(surface);
    CairoFrame() {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    }
    ~CairoFrame() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Clear() {
        // In bytes this is about 27, 22, 48 (0x1B1630), the background BM_Composite300Pictures
        // also clears to.
        cairo_set_source_rgb(cr, 0.106, 0.086, 0.188);
        cairo_paint(cr);
    }
};

}  // namespace

// Every character drawn from its shapes every frame, shifted back and forth as RenderBench's
// moving case shifts them.
static void BM_CairoFrame300CharactersMoving(benchmark::State& state) {
    const auto shapes = CharacterShapes();
    CairoFrame f;
    float shift = 0.01f;
    for (auto _ : state) {
        f.Clear();
        for (int i = 0; i < 300; ++i) {
            DrawCharacter(f.cr, shapes, CharacterAt(i, shift));
            Label(f.cr, i, CharacterAt(i, shift));
        }
        // Completes any pending drawing inside the timed iteration.
        cairo_surface_flush(f.surface);
        shift = -shift;
    }
}
BENCHMARK(BM_CairoFrame300CharactersMoving)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each character drawn once into an image of its own, then painted from it every frame.
static void BM_CairoFrame300Characters(benchmark::State& state) {
    const auto shapes = CharacterShapes();
    CairoFrame f;
    constexpr int kSide = 96;
    std::vector<cairo_surface_t*> pictures;
    for (int i = 0; i < 300; ++i) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        cairo_t* cr = cairo_create(s);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        Affine2 m = CharacterAt(i, 0);
        // Keeps the frame's scale but moves the origin to (48, 76.8) in the 96-pixel image,
        // leaving most of the room above it for the body and label.
        m.tx = kSide / 2.f, m.ty = kSide * 0.8f;
        DrawCharacter(cr, shapes, m);
        Label(cr, i, m);
        // The surface outlives its context, as pictures keeps the reference from its creation
        // until the end of the benchmark.
        cairo_destroy(cr);
        pictures.push_back(s);
    }
    for (auto _ : state) {
        f.Clear();
        for (int i = 0; i < 300; ++i) {
            const Affine2 m = CharacterAt(i, 0);
            // Subtracts the same origin used when drawing, then floors to whole pixels so the
            // picture is copied without resampling: 52.6 becomes 52.
            cairo_set_source_surface(f.cr, pictures[size_t(i)], std::floor(m.tx - kSide / 2.f), std::floor(m.ty - kSide * 0.8f));
            cairo_paint(f.cr);
        }
        cairo_surface_flush(f.surface);
    }
    for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
}
BENCHMARK(BM_CairoFrame300Characters)->Unit(benchmark::kMillisecond)->UseRealTime();

// RenderBench's 300 labels alone, each shown from Cairo's glyph cache every frame.
static void BM_CairoFrame300Labels(benchmark::State& state) {
    CairoFrame f;
    for (auto _ : state) {
        f.Clear();
        for (int i = 0; i < 300; ++i) Label(f.cr, i, CharacterAt(i, 0));
        cairo_surface_flush(f.surface);
    }
}
BENCHMARK(BM_CairoFrame300Labels)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

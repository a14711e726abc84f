#include "meta/GameIcon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/PngWriter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shape.h"
#include "meta/SkinType.h"
#include "meta/looks/HeroLooks.h"
#include "meta/looks/HeroRig.h"

using engine::Color;
using engine::Shape;
using engine::Vec2;

namespace GameIcon {

namespace {

constexpr Color kInk = Color::Hex(0x2B2140);

// The full-bleed form draws the tile's picture at this scale: its tower, pennant and hero then
// stay inside the middle circle (radius 0.4) that every home-screen shape keeps.
constexpr float kFullBleedScale = 0.74f;

// The picture in units of the tile: -0.5..0.5 both ways, y up (for the full-bleed form, before
// it is scaled down: its sky and ground reach past the tile to the icon's edges).
std::vector<Shape> Picture(float size, Form form) {
    // Outlines are pixels: thin on small icons, about 2.5 px at 256.
    const float ink = std::max(1.f, size / 100.f);
    const Color sky = Color::Hex(0x7EC8F2), skyLight = Color::Hex(0xCDEBFA), ground = Color::Hex(0x5DB35C);
    std::vector<Shape> shapes;
    if (form == Form::FullBleed) {
        const float edge = 0.5f / kFullBleedScale, groundTop = -0.26f;
        shapes.push_back(Shape::Rect({0, 0}, {2 * edge, 2 * edge}, sky).WithGradient(skyLight));
        shapes.push_back(Shape::Rect({0.f, (groundTop - edge) / 2}, {2 * edge, groundTop + edge}, ground));
    } else {
        shapes.push_back(Shape::RoundedRect({0, 0}, {0.96f, 0.96f}, 0.2f, sky).WithGradient(skyLight).WithOutline(ink, kInk));
        // Ground along the tile's rounded foot, inside the tile.
        shapes.push_back(Shape::RoundedRect({0.f, -0.37f}, {0.96f, 0.22f}, 0.2f, ground));
    }
    // A hill on the ground.
    shapes.push_back(Shape::Ellipse({0.f, -0.27f}, {0.92f, 0.16f}, Color::Hex(0x6CC36A)));
    // The tower: a stone column with two slabs, a window and crenels, and a pennant.
    const Color stone = Color::Hex(0xB9A9D6), stoneDark = Color::Hex(0x8D7BB3);
    shapes.push_back(Shape::Rect({0.16f, -0.04f}, {0.36f, 0.62f}, stone).WithGradient(stoneDark).WithOutline(ink, kInk));
    for (float y : {-0.12f, 0.1f})
        shapes.push_back(Shape::Rect({0.16f, y}, {0.36f, 0.025f}, stoneDark));
    for (float x : {0.03f, 0.16f, 0.29f})
        shapes.push_back(Shape::Rect({x, 0.3f}, {0.09f, 0.08f}, stone).WithOutline(ink, kInk));
    shapes.push_back(Shape::RoundedRect({0.22f, 0.0f}, {0.08f, 0.12f}, 0.04f, Color::Hex(0x3A2F5E)));
    shapes.push_back(Shape::Line({{0.16f, 0.34f}, {0.16f, 0.45f}}, 0.018f, kInk));
    shapes.push_back(Shape::Polygon({{0.16f, 0.45f}, {0.31f, 0.41f}, {0.16f, 0.37f}}, Color::Hex(0xF6C445))
                         .WithOutline(ink * 0.7f, kInk));
    // The hero's head, large, lower left.
    const float scale = 0.5f;
    const Vec2 at{-0.16f, -0.14f};
    for (Shape s : HeroRig::Portrait(HeroLooks::Look(SkinType::DEFAULT, 1))) {
        s.offset = at + s.offset * scale;
        s.size = s.size * scale;
        s.cornerRadius *= scale;
        s.lineWidth *= scale;
        for (auto& p : s.points) p = p * scale;
        if (s.outlineWidth > 0) s.outlineWidth = ink;
        shapes.push_back(std::move(s));
    }
    return shapes;
}

SDL_Surface* DrawOn(int size, Color background, Form form) {
    auto renderer = engine::Renderer::Software(size, size);
    if (!renderer) return nullptr;
    engine::DrawList list;
    const float scale = float(size) * (form == Form::FullBleed ? kFullBleedScale : 1.f);
    const auto toPixels = engine::Affine2::TRS({size * 0.5f, size * 0.5f}, 0.f, {scale, -scale});
    for (const Shape& s : Picture(float(size), form)) engine::AddShape(list, s, toPixels);
    renderer->Clear(background);
    renderer->Draw(list);
    return renderer->ReadPixels();
}

}  // namespace

SDL_Surface* Render(int size, Form form) {
    size = std::clamp(size, kMinSize, kMaxSize);
    // Drawn over black and over white: where the two differ the picture lets the background
    // through, which gives each pixel's coverage whatever the fill does with alpha.
    SDL_Surface* black = DrawOn(size, Color(0, 0, 0, 1), form);
    SDL_Surface* white = DrawOn(size, Color(1, 1, 1, 1), form);
    if (!black || !white) {
        SDL_FreeSurface(black);
        SDL_FreeSurface(white);
        return nullptr;
    }
    for (int y = 0; y < size; ++y) {
        auto* b = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(black->pixels) + y * black->pitch);
        auto* w = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(white->pixels) + y * white->pitch);
        for (int x = 0; x < size; ++x) {
            int through = 0;
            for (int shift : {16, 8, 0}) through = std::max(through, int((w[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF));
            const int alpha = 255 - through;
            uint32_t out = uint32_t(alpha) << 24;
            if (alpha > 0)
                for (int shift : {16, 8, 0}) {
                    const int c = std::min(255, int((b[x] >> shift) & 0xFF) * 255 / alpha);
                    out |= uint32_t(c) << shift;
                }
            b[x] = out;
        }
    }
    SDL_FreeSurface(white);
    return black;
}

bool WritePng(int size, const std::string& path, std::string& error, Form form) {
    if (size < kMinSize || size > kMaxSize) {
        error = "the size must be from " + std::to_string(kMinSize) + " to " + std::to_string(kMaxSize) + " pixels";
        return false;
    }
    SDL_Surface* icon = Render(size, form);
    if (!icon) {
        error = "the icon could not be drawn";
        return false;
    }
    const bool ok = engine::PngWriter::WriteArgb(path, static_cast<const uint32_t*>(icon->pixels), icon->w, icon->h,
                                                 icon->pitch, error, engine::PngWriter::Alpha::Keep);
    SDL_FreeSurface(icon);
    return ok;
}

}  // namespace GameIcon

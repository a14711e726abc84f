// The icon the launcher and the window show: the tile's picture with see-through corners, read
// back from the PNG the install uses.
#include "meta/GameIcon.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

uint32_t Pixel(SDL_Surface* s, int x, int y) {
    return static_cast<const uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)];
}

// The icon written as a PNG and read back (ARGB8888), or null with the reason in `error`.
SDL_Surface* WrittenAndRead(int size, GameIcon::Form form, std::string& error) {
    const fs::path png = fs::temp_directory_path() / ("ss-icon-" + std::to_string(::getpid()) + ".png");
    if (!GameIcon::WritePng(size, png.string(), error, form)) return nullptr;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    fs::remove(png);
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* icon = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return icon;
}

TEST(GameIcon, APngWithSeeThroughCornersAndAnOpaquePicture) {
    for (int size : {32, 128}) {
        std::string error;
        SDL_Surface* icon = WrittenAndRead(size, GameIcon::Form::Tile, error);
        ASSERT_NE(icon, nullptr) << error;
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        // Outside the rounded tile: nothing; inside: solid, and a picture rather than one colour.
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(Pixel(icon, x, y) >> 24, 0u) << size << "px corner " << x << "," << y;
        std::set<uint32_t> colours;
        for (int y = size / 5; y < size * 4 / 5; ++y)
            for (int x = size / 5; x < size * 4 / 5; ++x) {
                EXPECT_EQ(Pixel(icon, x, y) >> 24, 255u) << size << "px at " << x << "," << y;
                colours.insert(Pixel(icon, x, y));
            }
        EXPECT_GT(colours.size(), 20u) << size;
        SDL_FreeSurface(icon);
    }
}

// A home screen cuts the full-bleed icon to its own shape (circle, squircle, rounded square):
// every pixel is solid, and the picture's dark outlines (tower, pennant, hero) all lie inside
// the middle circle of 80 % of the size that every such shape keeps.
TEST(GameIcon, TheFullBleedIconKeepsItsPictureInsideTheSafeCircle) {
    const int size = 192;
    std::string error;
    SDL_Surface* icon = WrittenAndRead(size, GameIcon::Form::FullBleed, error);
    ASSERT_NE(icon, nullptr) << error;
    const float centre = size / 2.f, safe = 0.4f * size;
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t p = Pixel(icon, x, y);
            ASSERT_EQ(p >> 24, 255u) << "see-through at " << x << "," << y;
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (std::max({r, g, b}) > 80) continue;  // not the outline ink
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            (d <= safe ? inkInside : inkOutside)++;
        }
    EXPECT_GT(inkInside, size) << "the picture is there";
    EXPECT_EQ(inkOutside, 0) << "outline pixels outside the safe circle";
    SDL_FreeSurface(icon);
}

TEST(GameIcon, SizesOutsideTheRangeAreRefused) {
    std::string error;
    EXPECT_FALSE(GameIcon::WritePng(GameIcon::kMinSize - 1, "/dev/null", error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(GameIcon::WritePng(64, "/nonexistent-dir/icon.png", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

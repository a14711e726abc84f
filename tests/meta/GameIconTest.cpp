// The icon the launcher and the window show: the tile's picture with see-through corners, read
// back from the PNG the install uses.
#include "meta/GameIcon.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

uint32_t Pixel(SDL_Surface* s, int x, int y) {
    return static_cast<const uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)];
}

TEST(GameIcon, APngWithSeeThroughCornersAndAnOpaquePicture) {
    const fs::path png = fs::temp_directory_path() / ("ss-icon-" + std::to_string(::getpid()) + ".png");
    for (int size : {32, 128}) {
        std::string error;
        ASSERT_TRUE(GameIcon::WritePng(size, png.string(), error)) << error;
        SDL_Surface* loaded = IMG_Load(png.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* icon = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(icon, nullptr);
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
    fs::remove(png);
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

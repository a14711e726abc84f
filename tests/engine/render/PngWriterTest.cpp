/*
 * Writes a small generated image with PngWriter, loads it back through SDL_image and compares it
 * pixel by pixel, then checks that paths which cannot be written return false with an error text.
 * The same pixels and error string serve both halves, so the string is emptied before each failing
 * call.
 */
#include "engine/render/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::PngWriter;

TEST(PngWriter, WritesThePixelsAndReportsEveryFailure) {
    const int w = 37, h = 5;  // odd width: rows are not a multiple of four bytes
    std::vector<uint32_t> pixels(size_t(w) * h);
    // The unsigned product wraps, and its odd factor gives each of the 185 pixels a different
    // colour, so swapped or shifted pixels are noticed. Alpha stays opaque.
    for (int i = 0; i < w * h; ++i) pixels[size_t(i)] = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF);
    const fs::path dir = fs::temp_directory_path() / ("ss-png-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(PngWriter::WriteArgb((dir / "a.png").string(), pixels.data(), w, h, w * 4, error)) << error;
    SDL_Surface* read = IMG_Load((dir / "a.png").c_str());
    ASSERT_NE(read, nullptr) << IMG_GetError();
    // The loader picks its own pixel format, so convert before comparing 32-bit values.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_EQ(argb->w, w);
    ASSERT_EQ(argb->h, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += static_cast<uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x] != pixels[size_t(y * w + x)];
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(read);

    // A full disk (the device exists, like a stale screenshot would), a directory, a missing one.
    for (const fs::path& bad : {fs::path("/dev/full"), dir, dir / "missing" / "b.png"}) {
        error.clear();
        EXPECT_FALSE(PngWriter::WriteArgb(bad.string(), pixels.data(), w, h, w * 4, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    fs::remove_all(dir);
}

}  // namespace

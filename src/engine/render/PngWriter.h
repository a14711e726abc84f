#pragma once
// Writes 8-bit RGB PNG files (screenshots). Every write and the final close are checked, so a
// full disk or a path that cannot be created is reported, never a half-written file taken
// for a screenshot.

#include <cstdint>
#include <string>

namespace engine {

class PngWriter {
public:
    // `pixels` are rows of `pitchBytes` holding 0xAARRGGBB values; alpha is dropped.
    // False, with the reason in `error`, when the file could not be written whole.
    static bool WriteArgb(const std::string& path, const uint32_t* pixels, int width, int height, int pitchBytes,
                          std::string& error);
};

}  // namespace engine

#pragma once
// Writes 8-bit RGB PNG files (screenshots), or RGBA ones (icons). Every write and the final close are checked, so a
// full disk or a path that cannot be created is reported, never a half-written file taken
// for a screenshot.

#include <cstdint>
#include <string>

namespace engine {

class PngWriter {
public:
    enum class Alpha { Drop, Keep };
    // `pixels` are rows of `pitchBytes` holding 0xAARRGGBB values (straight alpha); alpha is
    // dropped unless kept. False, with the reason in `error`, when the file could not be written whole.
    static bool WriteArgb(const std::string& path, const uint32_t* pixels, int width, int height, int pitchBytes,
                          std::string& error, Alpha alpha = Alpha::Drop);
};

}  // namespace engine

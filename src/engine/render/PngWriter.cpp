/*
 * Builds a whole PNG in memory, then writes it to disk in one go. WriteArgb repacks the pixels as
 * scanlines, compresses them with zlib and wraps the parts in chunks with PutChunk. The file is
 * opened only after that, so a refused picture or a failed compression leaves whatever is at the
 * path untouched.
 */
#include "engine/render/PngWriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length field counts the data alone, while the CRC covers type and data; `start` is therefore
// taken after the length is written.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    PutU32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    PutU32(out, uint32_t(crc));
}

}  // namespace

bool PngWriter::WriteArgb(const std::string& path, const uint32_t* pixels, int width, int height, int pitchBytes,
                          std::string& error, Alpha alpha) {
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) {
        error = "no picture to write";
        return false;
    }
    // Each row: filter byte 0 (none), then R, G, B (and A).
    const bool keepAlpha = alpha == Alpha::Keep;
    // For a width of 100 a row takes 301 bytes, or 401 with alpha.
    const size_t rowBytes = size_t(width) * (keepAlpha ? 4 : 3) + 1;
    std::vector<uint8_t> raw(rowBytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            size_t(y) * size_t(pitchBytes));
        uint8_t* out = raw.data() + size_t(y) * rowBytes;
        *out++ = 0;
        for (int x = 0; x < width; ++x) {
            // Shifting the value keeps the order the same on any processor: 0xFF102030 gives 10 20
            // 30, then FF if alpha is kept.
            const uint32_t v = row[x];
            *out++ = uint8_t(v >> 16);
            *out++ = uint8_t(v >> 8);
            *out++ = uint8_t(v);
            if (keepAlpha) *out++ = uint8_t(v >> 24);
        }
    }
    // Holds the buffer's capacity going into compress2 and the real length coming out, so the IDAT
    // chunk takes this and not packed.size().
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // Level 1: screenshots are for looking at, and a fast write keeps tools quick.
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 1) != Z_OK) {
        error = "compression failed";
        return false;
    }

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13];
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    for (int i = 0; i < 4; ++i) {
        header[i] = uint8_t(w >> (24 - 8 * i));
        header[4 + i] = uint8_t(h >> (24 - 8 * i));
    }
    header[8] = 8;   // bits per sample
    header[9] = keepAlpha ? 6 : 2;  // truecolour with or without alpha
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // no interlace
    PutChunk(file, "IHDR", header, sizeof header);
    PutChunk(file, "IDAT", packed.data(), packedSize);
    PutChunk(file, "IEND", nullptr, 0);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    const size_t written = std::fwrite(file.data(), 1, file.size(), f);
    // Saved at once, because fclose may overwrite errno.
    const int writeErrno = errno;
    // Closing flushes what stdio still buffers, so a full disk may show up only here.
    const bool closed = std::fclose(f) == 0;
    if (written != file.size() || !closed) {
        error = std::strerror(written != file.size() ? writeErrno : errno);
        return false;
    }
    return true;
}

}  // namespace engine

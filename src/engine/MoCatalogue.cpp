/*
 * Turns the bytes of a compiled gettext catalogue into a hash map from message id to translation.
 * Load reads the file and hands its bytes to Parse, which checks the header and the string tables
 * before copying texts out. Find answers from the map alone. Both loading routes begin by dropping
 * the old texts or end by doing so on failure, so entries of two catalogues never mix.
 */
#include "engine/MoCatalogue.h"

#include <cstdint>
#include <cstring>

#include "engine/AtomicFile.h"

namespace engine {

namespace {

constexpr uint32_t kMagic = 0x950412de;

// Reverses the four bytes: 0x950412de becomes 0xde120495, which is how the magic reads when the
// file has the other byte order.
uint32_t Swap(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24); }

}  // namespace

bool MoCatalogue::Load(const std::filesystem::path& file, std::string* error) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes, kMaxFileBytes)) {
        texts_.clear();
        if (error) *error = "cannot read " + file.string();
        return false;
    }
    return Parse(bytes, error);
}

bool MoCatalogue::Parse(std::string_view bytes, std::string* error) {
    texts_.clear();
    auto fail = [&](const char* why) {
        texts_.clear();
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < 28) return fail("too short for a catalogue");
    uint32_t magic = 0;
    std::memcpy(&magic, bytes.data(), 4);
    const bool swapped = magic == Swap(kMagic);
    if (magic != kMagic && !swapped) return fail("not a compiled gettext catalogue");
    // Copies with memcpy because an offset need not be aligned. It checks no bounds, so callers
    // must have proved that four bytes exist there.
    auto word = [&](size_t offset) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + offset, 4);
        return swapped ? Swap(v) : v;
    };
    // Held in 64 bits so that count * 8 cannot wrap round and slip past the size check below.
    const uint64_t count = word(8), originals = word(12), translations = word(16);
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size())
        return fail("its string tables lie outside the file");
    auto text = [&](uint64_t table, uint64_t i, std::string_view& out) {
        const uint64_t length = word(size_t(table + i * 8)), offset = word(size_t(table + i * 8 + 4));
        // In a 100-byte file, offset 95 with length 4 passes (NUL at 99), while length 5 is
        // refused.
        if (offset + length >= bytes.size()) return false;  // the terminating NUL must be inside
        out = bytes.substr(size_t(offset), size_t(length));
        return true;
    };
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view id, translation;
        if (!text(originals, i, id) || !text(translations, i, translation)) return fail("a string lies outside the file");
        if (id.empty()) continue;  // the header entry
        // "singular\0plural" ids and "form0\0form1" translations: the first of each.
        id = id.substr(0, id.find('\0'));
        translation = translation.substr(0, translation.find('\0'));
        // The strings are copied because the views point into the caller's buffer. With duplicate
        // ids the first entry stays.
        texts_.emplace(std::string(id), std::string(translation));
    }
    return true;
}

const std::string* MoCatalogue::Find(std::string_view id) const {
    auto it = texts_.find(std::string(id));
    return it == texts_.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace engine

#pragma once
// Finds the game's fonts through fontconfig and keeps the recently used ones open per size.
//
// Latin text uses "DejaVu Sans" (bold for bold styles); any string holding a CJK character uses
// the proportional IPA P Gothic face ("IPAPGothic:lang=ja"), which also carries Latin glyphs for
// mixed strings. A font that cannot be found is reported once, naming the Debian package that
// provides it, and fontconfig's sans face for the language stands in; the renderer takes any
// character a face lacks from the other face, so text is never blank for want of one font.
//
// An open font costs a FreeType face, its glyph cache and the shaper's copy of the layout
// tables: about 180 KB for DejaVu Sans Bold, 360 KB for the Japanese face. Sizes follow the
// camera and shrink-to-fit, so a long session meets many; past the capacity the least
// recently used font is closed.

#include <list>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontLibrary {
public:
    enum class Face { Latin, Japanese };

    FontLibrary() = default;
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Japanese when the UTF-8 text has a kana, kanji, CJK punctuation or full-width character.
    static Face FaceFor(std::string_view utf8);
    // The file fontconfig matches for a pattern ("DejaVu Sans:bold", ":lang=ja"), but only when
    // the match really is that family (or supports that language): fontconfig otherwise falls
    // back to any font. On failure `error` says what is missing and which package to install.
    // With an empty family, the best match for `generic` ("sans-serif") that has the language.
    static std::optional<std::string> FindFontFile(const std::string& family, bool bold, const std::string& lang,
                                                   std::string* error, const std::string& generic = "");

    static constexpr size_t kDefaultCapacity = 16;
    static constexpr size_t kMinCapacity = 4;  // what one line can use: two faces, with and without outline

    // Open font (owned here) for a face, pixel size, weight and outline; null if unavailable.
    // The pointer stays valid until `Capacity()` other fonts have been asked for: use it
    // before the next call.
    TTF_Font* Get(Face face, int pixelSize, bool bold, int outline);
    // Replaces the family looked up for a face (tests of the missing-font path).
    void OverrideFamily(Face face, std::string family);

    // Fonts kept (open, or known to be missing); at least kMinCapacity.
    void SetCapacity(size_t fonts);
    size_t Capacity() const { return capacity_; }
    size_t OpenCount() const { return fonts_.size(); }
    // Fonts opened since this library was made, reopened ones included.
    uint64_t Opened() const { return opened_; }

private:
    struct FaceInfo {
        std::string family;
        std::string lang;
        std::string package;
    };
    const FaceInfo& Info(Face face) const;
    std::optional<std::string> Path(Face face, bool bold);

    using Key = std::tuple<Face, int, bool, int>;
    struct Entry {
        TTF_Font* font = nullptr;
        std::list<Key>::iterator lru;
    };
    void CloseAll();

    std::map<Key, Entry> fonts_;
    std::list<Key> lru_;  // front: most recently used
    size_t capacity_ = kDefaultCapacity;
    uint64_t opened_ = 0;
    std::map<std::pair<Face, bool>, std::optional<std::string>> paths_;
    std::map<Face, std::string> overrides_;
    bool reported_[2] = {false, false};
};

}  // namespace engine

#pragma once
// Finds the game's fonts through fontconfig and keeps them open per size.
//
// Latin text uses "DejaVu Sans" (bold for bold styles); any string holding a CJK character uses
// the IPA Gothic face (":lang=ja"), which also carries Latin glyphs for mixed strings. A font
// that cannot be found is reported once, naming the Debian package that provides it, and its
// text then draws nothing.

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
    static std::optional<std::string> FindFontFile(const std::string& family, bool bold, const std::string& lang,
                                                   std::string* error);

    // Open font (owned here) for a face, pixel size, weight and outline; null if unavailable.
    TTF_Font* Get(Face face, int pixelSize, bool bold, int outline);
    // Replaces the family looked up for a face (tests of the missing-font path).
    void OverrideFamily(Face face, std::string family);

private:
    struct FaceInfo {
        std::string family;
        std::string lang;
        std::string package;
    };
    const FaceInfo& Info(Face face) const;
    std::optional<std::string> Path(Face face, bool bold);

    std::map<std::tuple<Face, int, bool, int>, TTF_Font*> fonts_;
    std::map<std::pair<Face, bool>, std::optional<std::string>> paths_;
    std::map<Face, std::string> overrides_;
    bool reported_[2] = {false, false};
};

}  // namespace engine

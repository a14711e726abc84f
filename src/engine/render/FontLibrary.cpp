/*
 * Turns a face, pixel size, weight and outline into an open SDL_ttf font. Get looks in fonts_
 * first; on a miss it asks Path for a file, which tries the overridden or built-in family through
 * FindFontFile, then a fallback for the language. Files found are remembered in paths_ and handles
 * in fonts_, failures included, so a missing font is not searched for on each request. fonts_ and
 * lru_ must hold the same keys, because eviction takes its victim from the back of lru_ and looks
 * it up in fonts_.
 */
#include "engine/render/FontLibrary.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/Log.h"

namespace engine {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7F can be as plain char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool IsCjk(uint32_t cp) {
    return (cp >= 0x3000 && cp <= 0x30FF) ||  // CJK punctuation, hiragana, katakana
           (cp >= 0x31F0 && cp <= 0x31FF) ||  // katakana extensions
           (cp >= 0x3400 && cp <= 0x4DBF) ||  // CJK extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) ||  // CJK unified ideographs
           (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
           (cp >= 0xFF00 && cp <= 0xFFEF);    // full-width and half-width forms
}

}  // namespace

FontLibrary::~FontLibrary() { CloseAll(); }

// Entries for fonts that failed to load hold null and are skipped. Every pointer Get has handed
// out dangles afterwards; paths_ is kept, so reopening needs no new search.
void FontLibrary::CloseAll() {
    for (auto& [key, entry] : fonts_)
        if (entry.font) TTF_CloseFont(entry.font);
    fonts_.clear();
    lru_.clear();
}

void FontLibrary::SetCapacity(size_t fonts) {
    capacity_ = std::max(fonts, kMinCapacity);
    while (fonts_.size() > capacity_) {
        // The lookup cannot miss while both containers hold the same keys, which is why the entry
        // leaves both before the next pass.
        auto it = fonts_.find(lru_.back());
        if (it->second.font) TTF_CloseFont(it->second.font);
        fonts_.erase(it);
        lru_.pop_back();
    }
}

FontLibrary::Face FontLibrary::FaceFor(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes, and each adds six bits. For E3 81
        // 82, extra is 2 and cp starts at 0x03, becomes 0xC1, then 0x3042, a hiragana character,
        // so the answer is Japanese.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
        if (extra == 0 || i + size_t(extra) >= s.size()) {
            ++i;  // stray or truncated byte: skip it
            continue;
        }
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (IsCjk(cp)) return Face::Japanese;
        i += size_t(extra) + 1;
    }
    return Face::Latin;
}

#ifdef __EMSCRIPTEN__
// The browser has no fontconfig: the page bundles, under /fonts, the files fontconfig chose for
// the game's faces on the machine that built it (latin.ttf, latin-bold.ttf, ja.ttf); a fallback
// (no family) gets the bundled face of its language.
std::optional<std::string> FontLibrary::FindFontFile(const std::string& family, bool bold, const std::string& lang,
                                                     std::string* error, const std::string& /*generic*/) {
    std::string file;
    // The Japanese file serves regular and bold alike, whatever the family. An unknown family
    // without that language leaves the name empty and fails, which sends Path to its fallback.
    if (lang == "ja") file = "/fonts/ja.ttf";
    else if (family.empty() || Lower(family) == "dejavu sans") file = bold ? "/fonts/latin-bold.ttf" : "/fonts/latin.ttf";
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
    if (error) *error = "the page bundles no font for \"" + family + (lang.empty() ? "" : ":lang=" + lang) + "\"";
    return std::nullopt;
}
#else
std::optional<std::string> FontLibrary::FindFontFile(const std::string& family, bool bold, const std::string& lang,
                                                     std::string* error, const std::string& generic) {
    // Runs once per process; a failed start is remembered and not retried.
    static bool initialised = FcInit();
    if (!initialised) {
        if (error) *error = "fontconfig could not be initialised";
        return std::nullopt;
    }
    // Bold Latin text, for example, gives "DejaVu Sans:weight=bold:lang=en".
    std::string query = family.empty() ? generic : family;
    if (bold) query += ":weight=bold";
    if (!lang.empty()) query += ":lang=" + lang;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()));
    if (!pattern) {
        if (error) *error = "bad font pattern \"" + query + "\"";
        return std::nullopt;
    }
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        if (error) *error = "no font matches \"" + query + "\"";
        return std::nullopt;
    }

    std::optional<std::string> path;
    FcChar8* file = nullptr;
    bool familyOk = family.empty();
    FcChar8* name = nullptr;
    // A font can list several family names, so one equal to the request, ignoring case, is enough.
    for (int i = 0; !familyOk && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyOk = Lower(reinterpret_cast<const char*>(name)) == Lower(family);
    bool langOk = lang.empty();
    FcLangSet* langs = nullptr;
    // A font for the same language in another territory still passes; only a different language is
    // refused.
    if (!langOk && FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch)
        langOk = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang.c_str())) != FcLangDifferentLang;
    if (familyOk && langOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    else if (error)
        *error = "no installed font matches \"" + query + "\"";
    // The strings and language set read above belong to match, so the path has to be copied before
    // this.
    FcPatternDestroy(match);
    return path;
}
#endif

const FontLibrary::FaceInfo& FontLibrary::Info(Face face) const {
    static const FaceInfo latin{"DejaVu Sans", "en", "fonts-dejavu-core"};
    // The proportional IPA face: the fixed-width IPAGothic spaces Latin letters and kana alike.
    static const FaceInfo japanese{"IPAPGothic", "ja", "fonts-ipafont-gothic"};
    return face == Face::Japanese ? japanese : latin;
}

// Cached paths and open fonts came from the old family, so both go, for both faces. Clearing
// reported_ lets a missing new family be logged.
void FontLibrary::OverrideFamily(Face face, std::string family) {
    overrides_[face] = std::move(family);
    paths_.clear();
    CloseAll();
    reported_[0] = reported_[1] = false;
}

std::optional<std::string> FontLibrary::Path(Face face, bool bold) {
    // Only the Latin family has a bold file; the Japanese face is emboldened by SDL_ttf.
    bool boldFile = bold && face == Face::Latin;
    // Keyed by boldFile rather than bold, so regular and bold Japanese share one lookup.
    auto key = std::make_pair(face, boldFile);
    if (auto it = paths_.find(key); it != paths_.end()) return it->second;
    const FaceInfo& info = Info(face);
    auto ov = overrides_.find(face);
    std::string family = ov != overrides_.end() ? ov->second : info.family;
    std::string error;
    // An overridden family is matched by name alone, without a language requirement.
    auto path = FindFontFile(family, boldFile, ov != overrides_.end() ? "" : info.lang, &error);
    if (!path) {
        // Whatever sans face fontconfig has for the language (any face at all for Latin text),
        // so the text is still drawn; characters it lacks are taken from the other face.
        std::string fallbackError;
        std::optional<std::string> fallback = FindFontFile("", boldFile, info.lang, &fallbackError, "sans-serif");
        // One flag per face, so a family missing in both regular and bold is logged once.
        if (!reported_[int(face)]) {
            reported_[int(face)] = true;
            Log::Error("Font missing: {} ({}). Install the Debian package {} (apt-get install {}); {}.", family, error,
                       info.package, info.package,
                       fallback ? "drawing its text with " + *fallback + " meanwhile"
                                : "text in this face is drawn with the other face where it can be");
        }
        path = fallback;
    }
    // An empty result is stored too and stands until OverrideFamily clears it.
    paths_[key] = path;
    return path;
}

TTF_Font* FontLibrary::Get(Face face, int pixelSize, bool bold, int outline) {
    pixelSize = std::clamp(pixelSize, 4, 512);
    outline = std::clamp(outline, 0, 64);
    // Built after clamping, so sizes 2 and 4 share one entry.
    const Key key{face, pixelSize, bold, outline};
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        // Splicing moves the node without invalidating its iterator, so the entry's lru stays
        // correct.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return it->second.font;
    }
    TTF_Font* font = nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error("SDL_ttf could not start: {}", TTF_GetError());
    } else if (auto path = Path(face, bold)) {
        font = TTF_OpenFont(path->c_str(), pixelSize);
        ++opened_;
        if (!font) {
            Log::Error("Font file {} could not be opened: {}", *path, TTF_GetError());
        } else {
            // The same file serves both weights here, so the style is what makes it bold.
            if (bold && face == Face::Japanese) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
            TTF_SetFontOutline(font, outline);
        }
    }
    // Pushed first so that lru_.begin() is this key's own node when the entry stores it. A null
    // font is stored as well and takes up a place like an open one.
    lru_.push_front(key);
    fonts_.emplace(key, Entry{font, lru_.begin()});
    SetCapacity(capacity_);  // closes the least recently used past the capacity, never this one
    return font;
}

}  // namespace engine

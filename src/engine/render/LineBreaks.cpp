/*
 * Cuts UTF-8 text into the units a line wrapper works with, and takes break marks out of text.
 * Split reads one character at a time, classes it by code point, and adds it to the last unit or
 * opens a new one. Between characters it carries whether a break is open and the current word's
 * latest script.
 */
#include "engine/render/LineBreaks.h"

#include <algorithm>
#include <cstdint>

namespace engine::LineBreaks {

// A stray continuation byte (0x80 to 0xBF) counts as one byte, so a walk over malformed text still
// moves on.
size_t CodepointLength(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// The view's length picks the formula, and the view must not be empty. E3 81 82 gives 0x3000 |
// 0x40 | 0x02 = U+3042.
uint32_t Codepoint(std::string_view ch) {
    const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(ch[i])); };
    switch (ch.size()) {
        case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        case 4: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
        default: return b(0);
    }
}

namespace {

bool IsJapanese(uint32_t cp) {
    return (cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

bool IsLatinLetter(uint32_t cp) { return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp < 0x2000); }

bool OneOf(std::string_view ch, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), ch) != set.end();
}

// A line may break after these.
bool EndsPhrase(std::string_view ch) { return OneOf(ch, {"、", "。", "，", "．", "！", "？", "」", "』", "）", "…", "：", "；"}); }
// And before these.
bool OpensPhrase(std::string_view ch) { return OneOf(ch, {"「", "『", "（"}); }
enum class Script { None, Japanese, Latin };

}  // namespace

// The ASCII marks are listed here but not in EndsPhrase: they hold on to the word before and open
// no break after, so "3.5" stays whole.
bool NeverStartsLine(std::string_view ch) {
    return EndsPhrase(ch) || OneOf(ch, {"ー", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ",
                                        "ッ", "ャ", "ュ", "ョ", "〜", "～", "!", "?", ".", ",", ":", ";", ")"});
}

std::vector<Unit> Split(std::string_view s) {
    std::vector<Unit> units;
    bool open = false;                  // a break may come before the next character
    Script script = Script::None;       // of the letters of the current word so far
    auto newWord = [&] {
        units.push_back({Unit::Word, ""});
        script = Script::None;
        open = false;
    };
    for (size_t i = 0; i < s.size();) {
        const size_t n = std::min(CodepointLength(static_cast<unsigned char>(s[i])), s.size() - i);
        const std::string_view ch = s.substr(i, n);
        i += n;
        if (ch == kBreakMark) {
            open = true;
            continue;
        }
        if (ch == "\n") {
            units.push_back({Unit::Break, ""});
            open = false;
            continue;
        }
        if (ch == " " || ch == "\t") {
            if (units.empty() || units.back().kind != Unit::Space) units.push_back({Unit::Space, ""});
            units.back().text += ' ';
            open = false;
            continue;
        }
        const uint32_t cp = Codepoint(ch);
        const Script own = IsJapanese(cp) ? Script::Japanese : IsLatinLetter(cp) ? Script::Latin : Script::None;
        const bool inWord = !units.empty() && units.back().kind == Unit::Word;
        bool start = !inWord;
        // Closing marks win over an open break: in "！？" the first opens one, yet the second stays
        // with it.
        if (inWord && !NeverStartsLine(ch)) {
            if (open || OpensPhrase(ch)) start = true;
            // Where Japanese meets Latin letters (digits and signs go with either).
            else if (own != Script::None && script != Script::None && own != script) start = true;
        }
        if (start) newWord();
        units.back().text += ch;
        // Digits and signs leave the script as it was: in "Lv3の" the の still meets Latin, giving
        // "Lv3" and "の".
        if (own != Script::None) script = own;
        open = EndsPhrase(ch);
    }
    return units;
}

std::string StripMarks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0;;) {
        size_t mark = text.find(kBreakMark, at);
        out.append(text.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
        if (mark == std::string_view::npos) return out;
        // After a mark at the very end `at` equals the size, and the last round appends an empty
        // stretch.
        at = mark + kBreakMark.size();
    }
}

}  // namespace engine::LineBreaks

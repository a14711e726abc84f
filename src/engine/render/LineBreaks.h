#pragma once
// Where a line of interface text may break. Latin text breaks at spaces. Japanese text breaks
// only at phrase boundaries: where the translator put a break mark (U+200B, zero width), after
// closing punctuation (、。！？」 …), before opening brackets (「『（), and where Japanese meets
// Latin letters; never inside a phrase, and a line never starts with a closing mark. Digits and
// ASCII signs belong to the word they touch. The marks themselves are never drawn.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::LineBreaks {

inline constexpr std::string_view kBreakMark = "\xE2\x80\x8B";  // U+200B ZERO WIDTH SPACE

struct Unit {
    enum Kind { Word, Space, Break } kind = Word;  // Break: a forced line break ("\n")
    std::string text;  // a word, or the spaces; no marks
};

// Words (a line may break between two of them), runs of spaces and forced breaks, in order.
std::vector<Unit> Split(std::string_view text);
// A character that stays with the one before it (、。」 small kana, ー …), also when a word too
// wide for its box has to be cut.
bool NeverStartsLine(std::string_view character);
// The text as drawn and measured: without break marks.
std::string StripMarks(std::string_view text);

// UTF-8 as the text code reads it: the length of the character a lead byte starts, and the
// code point of one whole character.
size_t CodepointLength(unsigned char lead);
uint32_t Codepoint(std::string_view character);

}  // namespace engine::LineBreaks

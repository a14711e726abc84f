#pragma once
// Width of world number texts without drawing them: the advance widths of the bold number
// font (DejaVu Sans Bold) for the digits and signs the battle shows, outline included.

#include <string>

namespace TextMetrics {
float NumberWidth(const std::string& text, float fontSize);
constexpr float kLineHeight = 1.17f;  // of that font, in ems
}  // namespace TextMetrics

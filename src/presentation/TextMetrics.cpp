#include "presentation/TextMetrics.h"

float TextMetrics::NumberWidth(const std::string& text, float fontSize) {
    float ems = 0.f;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= '0' && c <= '9') ems += 0.70f;
        else if (c == '-') ems += 0.42f;
        else if (c == '+') ems += 0.84f;
        else if (c == ' ') ems += 0.35f;
        else if (c < 0x80) ems += 0.72f;
        else if ((c & 0xC0) != 0x80) ems += 1.0f;  // one wide glyph per non-ASCII character
    }
    return ems * fontSize + 0.03f;  // the 2-pixel outline on both sides
}

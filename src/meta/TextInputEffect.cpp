/*
 * Reveals a text as a growing prefix, driven by a coroutine. ShowText stores the target, finds the
 * labels and stops the previous routine, then either writes the text whole or starts Typing, which
 * rewrites the label at each step. Finish cuts that short by stopping the routine and writing the
 * target. Lengths are counted in UTF-16 units, so the text is converted before cutting and each
 * prefix is converted back for the label.
 */
#include "meta/TextInputEffect.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UIText.h"

namespace {

// Decodes UTF-8 by hand. A byte that starts no complete sequence becomes U+FFFD and advances by
// one, so bad input cannot stall the loop.
std::u16string ToUtf16(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        // Checks the bound before reading, so a sequence cut off at the end of the string is not
        // read past it.
        auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(1)) {
            cp = char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            cp = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            cp = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6 |
                 (s[i + 3] & 0x3F);
            len = 4;
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            // Code points above the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600,
            // which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

std::string ToUtf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Rejoins a pair into one code point and skips its second half; a surrogate without
            // its partner becomes U+FFFD below.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// Runs at each ShowText, so labels added or replaced since the last text are found. A missing
// label leaves its ref null, and Write then does nothing.
void TextInputEffect::LookUpLabels() {
    engine::Node* n = GetNode();
    worldText = n ? n->GetComponent<engine::TextLabel>() : nullptr;
    uiText = n ? n->GetComponent<engine::UIText>() : nullptr;
}

void TextInputEffect::Write(const std::string& text) {
    if (textType == TextType::TEXT_UI || textType == TextType::TEXT_LEGACY) {
        if (auto* label = uiText.Get()) label->SetText(text);
    } else if (auto* label = worldText.Get()) {
        label->SetText(text);
    }
}

std::string TextInputEffect::Shown() const {
    if (textType == TextType::TEXT_UI || textType == TextType::TEXT_LEGACY) {
        if (auto* label = uiText.Get()) return label->text;
    } else if (auto* label = worldText.Get()) {
        return label->GetText();
    }
    return {};
}

// Asks the scheduler because the handle is not reset when Typing runs to its end.
bool TextInputEffect::IsTyping() const { return engine::RoutineScheduler::Get().IsRunning(typing); }

void TextInputEffect::ShowText(const std::string& text, bool force) {
    target = text;
    LookUpLabels();
    if (typing) StopRoutine(typing);
    typing = {};
    std::u16string full = ToUtf16(text);
    float steps = durationEachTurn > 0.f ? duration / durationEachTurn : 0.f;
    // The negated test also catches a step count that is not a number, as well as durations
    // shorter than one turn.
    if (full.size() <= kInstantLength || force || !(steps >= 1.f)) {
        Write(text);
        return;
    }
    // Rounds down: 25 units over 10 steps give 2 per step, so 20 are typed and the last 5 come
    // with the final write.
    auto perStep = static_cast<size_t>(static_cast<float>(full.size()) / steps);
    Write("");
    typing = StartRoutine(Typing(std::move(full), steps, perStep, durationEachTurn));
}

// Without a started routine the label is left as it is.
void TextInputEffect::Finish() {
    if (!typing) return;
    StopRoutine(typing);
    typing = {};
    Write(target);
}

void TextInputEffect::Test() { ShowText(target, false); }

// Takes the text by value, since the coroutine outlives the ShowText call that made it.
engine::Routine TextInputEffect::Typing(std::u16string full, float steps, size_t perStep, float pause) {
    std::u16string shown;
    size_t next = 0;
    // A fractional count rounds up: 2.5 steps make three passes, and the min below keeps the third
    // within the text.
    for (int step = 0; static_cast<float>(step) < steps; ++step) {
        size_t end = std::min(full.size(), next + perStep);
        // Never cut a surrogate pair in two.
        if (end < full.size() && end > next && full[end - 1] >= 0xD800 && full[end - 1] <= 0xDBFF) ++end;
        shown.append(full, next, end - next);
        next = end;
        Write(ToUtf8(shown));
        co_await engine::Seconds(pause);
    }
    // Comes after the last pause and adds whatever the rounding left out.
    Write(ToUtf8(full));
}

#pragma once
// Typewriter text on a label of the same node. A text of at most 10 UTF-16 units, or a forced
// one, is written at once; a longer one appears in duration / durationEachTurn steps of
// (length / steps) units, durationEachTurn seconds of game time apart, and then whole (so the
// remainder of the division comes at the end). A new text always replaces the one being typed.
// A durationEachTurn of 0 or less (or a duration of 0 or less) writes the text at once.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "meta/TextType.h"

namespace engine {
class TextLabel;
class UIText;
}  // namespace engine

class TextInputEffect : public engine::Component {
public:
    TextType textType = TextType::TEXT_WORLD;
    float duration = 1.f;
    float durationEachTurn = 0.1f;

    void ShowText(const std::string& text, bool force);
    // Ends the typing at once: the whole text stands.
    void Finish();
    // Shows the current target again, not forced (a design-time hook).
    void Test();

    const std::string& Target() const { return target; }
    // What the label shows now.
    std::string Shown() const;
    bool IsTyping() const;

    static constexpr size_t kInstantLength = 10;

private:
    void LookUpLabels();
    void Write(const std::string& text);
    engine::Routine Typing(std::u16string full, float steps, size_t perStep, float pause);

    engine::Ref<engine::TextLabel> worldText;
    engine::Ref<engine::UIText> uiText;
    std::string target;
    engine::RoutineHandle typing;
};

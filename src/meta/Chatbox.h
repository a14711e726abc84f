#pragma once
// A speech bubble, in the world or in the interface: it pops in (scale 0 → 1 over 0.3 s) and
// then types its text.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

class TextInputEffect;

class Chatbox : public engine::Component {
public:
    engine::Ref<TextInputEffect> text;

    static constexpr float kPopDuration = 0.3f;

    void Show(const std::string& text, bool force);
    // The bubble popped in and its text whole, now (before a transition covers it).
    void Finish();
    // Activates the bubble as it was.
    void Show();
    void Hide();
    bool IsShown() const;

private:
    engine::TweenHandle popTween;
};

#pragma once
// A one-time tip: a small card over a veil with a title, one line of advice (a phrase with its
// number filled in) and a "Got it!" button that closes it.

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class LocalizedText;
}

class TipCard : public engine::Component {
public:
    engine::Ref<engine::LocalizedText> bodyText;
    engine::Ref<engine::Node> panel;
    // The panel's centre below the screen's (reference pixels) in either half.
    static constexpr float kUpperY = -190.f;
    static constexpr float kLowerY = 230.f;
    // Runs once the card is closed (by its button or by Close).
    std::function<void()> onClosed;

    // Shows `phraseKey` with {0} filled by `number`, in the upper or the lower half of the
    // screen (the other half keeps the item in sight).
    void Show(const std::string& phraseKey, const std::string& number, bool upper);
    void Close();
    bool IsShown() const;
    // The phrase shown now (tests and tools).
    const std::string& ShownKey() const { return shownKey; }

    // Builds the card (hidden) under an interface canvas node.
    static TipCard* Build(engine::Node* canvas);

private:
    std::string shownKey;
};

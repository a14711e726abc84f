#pragma once
// The brief sign that answers the M key: "Sound on" or "Sound off" in a pill near the top of
// the screen, gone after kShowSeconds. Its hiding is an engine timer, not a tween, so a level
// load (which kills every tween) never leaves it standing.

#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class LocalizedText;
}

class SoundSign : public engine::Component {
public:
    static constexpr float kShowSeconds = 1.2f;
    static constexpr const char* kOnKey = "SOUND_ON_SIGN";
    static constexpr const char* kOffKey = "SOUND_OFF_SIGN";

    engine::Ref<engine::LocalizedText> label;

    // Shows the sign for the state the sound is now in; a second call restarts its time.
    void Show(bool soundOn);
    bool IsShown() const;
    // The phrase key it shows (kOnKey or kOffKey).
    const char* ShownKey() const { return shownKey; }

    void OnDestroy() override;

    // Builds it, hidden, under an interface canvas node.
    static SoundSign* Build(engine::Node* canvas);

private:
    uint64_t hideTimer = 0;
    const char* shownKey = kOnKey;
};

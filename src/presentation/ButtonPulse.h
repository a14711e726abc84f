#pragma once
// A gentle pulse on a button: scale to 0.9 and back over 0.4 s, forever, from the moment it is
// enabled (playOnAwake) or started. Real time, so it keeps pulsing while the battle is slowed.

#include "engine/Component.h"
#include "engine/Tween.h"

class ButtonPulse : public engine::Component {
public:
    bool playOnAwake = true;
    static constexpr float kScale = 0.9f;
    static constexpr float kDuration = 0.4f;

    void OnEnable() override;
    void OnDestroy() override;
    void StartAnimation();
    void StopAnimation();
    bool IsRunning() const { return tween.IsActive(); }

private:
    engine::TweenHandle tween;
};

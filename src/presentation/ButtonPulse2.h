#pragma once
// A sideways sway: from the world x it has at start to x + offset over 0.5 s and back, forever.
// StartAnimation starts another sway on top of the running one.

#include "engine/Component.h"
#include "engine/Tween.h"

class ButtonPulse2 : public engine::Component {
public:
    float offset = 12.f;
    float positionX = 0.f;
    static constexpr float kDuration = 0.5f;

    void Start() override;
    void OnDestroy() override;
    void StartAnimation();

private:
    engine::TweenHandle tween;
};

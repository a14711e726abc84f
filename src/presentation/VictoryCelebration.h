#pragma once
// The second between the last kill and the skin popup: a "Victory!" ribbon drops in over the
// battle and confetti bursts around the hero. It only shows: it starts no step of the win and
// holds none back, and the win sequence hides it when the skin popup comes up.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class ParticleSystem;
}

class VictoryCelebration : public engine::Component {
public:
    engine::Ref<engine::Node> banner;                 // interface, under the popups
    engine::Ref<engine::ParticleSystem> confetti;     // world

    static constexpr float kDropSeconds = 0.45f;
    static constexpr int kConfettiCount = 70;

    // Drops the ribbon in and bursts the confetti at `heroWorld` (the hero's feet).
    void Play(engine::Vec3 heroWorld);
    void Hide();
    bool IsShown() const;

    // Builds the ribbon (hidden) on `canvas` and the confetti under `world`.
    static VictoryCelebration* Build(engine::Node* canvas, engine::Node* world);

private:
    engine::TweenHandle dropTween;
};

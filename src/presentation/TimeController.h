#pragma once
// Slow motion of the hero's death and the recovery from it. While slowing, the time scale
// climbs back by 1/slowDownLength per real second and is clamped to 1; it stays "slowing"
// until Reset, which also restores the physics step.

#include "foundation/Singleton.h"

class TimeController : public Singleton<TimeController> {
public:
    float slowDownFactor = 0.05f;
    float slowDownLength = 2.f;
    bool slowing = false;

    static constexpr float kFixedStep = 0.02f;

    void DoSlowMotion();
    void Reset();
    void CheatTime();

    void Update() override;
};

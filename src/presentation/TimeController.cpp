/*
 * DoSlowMotion lowers the time scale, and Update then raises it step by step to 1.
 */
#include "presentation/TimeController.h"

#include <algorithm>

#include "engine/Time.h"

using engine::Time;

void TimeController::DoSlowMotion() {
    Time::timeScale = slowDownFactor;
    Time::fixedDeltaTime = Time::timeScale * kFixedStep;
    slowing = true;
}

void TimeController::Reset() {
    Time::timeScale = 1.f;
    Time::fixedDeltaTime = kFixedStep;
    slowing = false;
}

void TimeController::CheatTime() { Time::timeScale = 3.f; }

void TimeController::Update() {
    if (!slowing) return;
    // Unscaled time keeps the recovery from slowing itself: with slowDownLength 2, half a second
    // adds 0.25.
    float step = slowDownLength > 0.f ? Time::unscaledDeltaTime / slowDownLength : 1.f;
    Time::timeScale = std::clamp(Time::timeScale + step, 0.f, 1.f);
}

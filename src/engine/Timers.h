#pragma once
// Delayed calls that belong to no level: service timers (ad loads, retries, gates) that must
// outlive Tween::KillAll, which the battle runs at every level load. Stepped by the engine
// after the tweens; a timer made during a frame starts counting on the next one. A timer bound
// to a target is dropped once the target is destroyed. Engine::Reset clears them all.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Timers {
public:
    enum class Clock { Real, Game };  // unscaled, or scaled by the time scale

    static uint64_t After(float seconds, std::function<void()> fn, Clock clock = Clock::Real, const Object* target = nullptr);
    static void Cancel(uint64_t id);
    static size_t Count();
    static void Step(float deltaTime, float unscaledDeltaTime);
    static void Clear();
};

}  // namespace engine

#pragma once
// The one clock. Every update reads its delta from here; nothing else reads the system clock.

#include <cstdint>

namespace engine {

struct Time {
    static inline float deltaTime = 0.f;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0.f;  // real seconds of this frame
    static inline float timeScale = 1.f;          // 0 pauses scaled time
    static inline float fixedDeltaTime = 1.f / 50.f;
    static inline double time = 0.0;              // scaled seconds since start
    static inline double unscaledTime = 0.0;      // real seconds since start
    static inline int64_t frameCount = 0;
    static inline int targetFrameRate = 60;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.f;
        timeScale = 1.f;
        fixedDeltaTime = 1.f / 50.f;
        time = unscaledTime = 0.0;
        frameCount = 0;
    }
};

}  // namespace engine

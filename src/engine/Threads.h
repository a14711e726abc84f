#pragma once
// Whether this build may start threads. The browser build has none (an ordinary web host gives
// no cross-origin isolation, so no shared memory): work that runs on a worker elsewhere runs
// inline there, or through the browser's own asynchronous calls (HTTP).

#include <future>

namespace engine {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// Launch policy for background work: a worker thread, or deferred to the first wait.
inline constexpr std::launch kWorkerLaunch = kHasThreads ? std::launch::async : std::launch::deferred;

}  // namespace engine

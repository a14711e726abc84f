#pragma once
// Hands work from other threads to the main thread. Post is safe from any thread; the engine
// drains the queue once per frame, before Update, so posted actions run like any game code.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
public:
    static void Post(std::function<void()> action);
    // Runs what was posted before the call (actions posted while it runs wait for the next one).
    static void Drain();
    // Drops everything queued (engine reset between tests).
    static void Clear();
    static size_t Pending();
};

}  // namespace engine

#pragma once
// Frame-stepped routines as C++20 coroutines.
//
//   Routine Blink(Ref<Node> n) {
//       co_await Seconds(5);              // scaled game time
//       co_await RealSeconds(0.5f);       // ignores the time scale
//       co_await NextFrame();
//       co_await Until([&] { return ready; });  // checked once per frame
//       co_await Other();                 // runs a nested routine to its end
//   }
//   component->StartRoutine(Blink(node));
//
// A routine runs synchronously up to its first wait when started. Its owner component must be
// active and enabled for it to advance; stopping it, disabling or destroying the owner destroys
// the coroutine frame, so locals unwind normally.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Component;

class Routine {
public:
    enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until, Child };
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct NextFrameAwait { };
    struct SecondsAwait { float seconds; };
    struct RealSecondsAwait { float seconds; };
    struct UntilAwait { std::function<bool()> predicate; };

    struct Suspend {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float remaining = 0.f;
        std::function<bool()> predicate;
        std::unique_ptr<Routine> child;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        Suspend await_transform(NextFrameAwait) { wait = WaitKind::NextFrame; return {}; }
        Suspend await_transform(SecondsAwait s) { wait = WaitKind::Seconds; remaining = s.seconds; return {}; }
        Suspend await_transform(RealSecondsAwait s) { wait = WaitKind::RealSeconds; remaining = s.seconds; return {}; }
        Suspend await_transform(UntilAwait u) { wait = WaitKind::Until; predicate = std::move(u.predicate); return {}; }
        Suspend await_transform(Routine&& r);
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return bool(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Advances by one frame's worth of time. Returns true while the routine still runs.
    bool Step(float deltaTime, float unscaledDeltaTime);
    // Runs until the first wait.
    void Begin();

private:
    bool ResumeUntilWait();
    Handle handle_;
};

inline Routine::NextFrameAwait NextFrame() { return {}; }
inline Routine::SecondsAwait Seconds(float s) { return {s}; }
inline Routine::RealSecondsAwait RealSeconds(float s) { return {s}; }
inline Routine::UntilAwait Until(std::function<bool()> predicate) { return {std::move(predicate)}; }

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Owns every running routine; stepped once per frame by the engine.
class RoutineScheduler {
public:
    static RoutineScheduler& Get();
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    void Step(float deltaTime, float unscaledDeltaTime);
    size_t Count() const { return entries_.size(); }
    void Clear();

private:
    struct Entry {
        uint64_t id;
        ObjectRegistry::Id owner;
        std::unique_ptr<Routine> routine;
        bool stopped = false;
    };
    void Compact();
    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // started during Step; join at its end
    bool stepping_ = false;
    int running_ = 0;
    uint64_t nextId_ = 1;
};

}  // namespace engine

#pragma once
// Frame-stepped routines as C++20 coroutines.
//
//   Routine Blink(Ref<Node> n) {
//       co_await Seconds(5);              // scaled game time
//       co_await RealSeconds(0.5f);       // ignores the time scale
//       co_await NextFrame();
//       co_await Until([&] { return ready; });  // checked once per frame
//       co_await Other();                 // runs a nested routine to its end
//       co_await Done(Tween::Move(n.Get(), to, 0.3f));     // a tween's completion
//       co_await All({Done(a), Done(b)});                  // every one of them
//   }
//   component->StartRoutine(Blink(node));
//
// A routine runs synchronously up to its first wait when started. Its owner component must be
// active and enabled for it to advance; stopping it, disabling or destroying the owner destroys
// the coroutine frame, so locals unwind normally.
//
// Awaiting a `Completion` (a tween, another routine, any callback) resumes the routine inside
// the call that completes it, not on the next frame, so a tween started after the wait takes
// over the rest of that frame exactly as a tween started in an OnComplete does. The await
// yields true when it completed and false when it never can (the tween was killed or dropped
// with its target, the routine was stopped, every copy of the callback was thrown away); that
// is seen on the routine's next step. A completion firing after the routine's owner died wakes
// nothing: it knows the routine by id, never by address.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Component;
class TweenHandle;
struct RoutineHandle;

// A one-shot signal a routine can await. Copies share one state.
class Completion {
public:
    struct State;
    Completion();

    // A callback that fires the completion. Once every callback it handed out has been thrown
    // away without being called (a tween dropped with its target), the completion is abandoned.
    std::function<void()> Callback() const;
    void Fire() const;
    void Abandon() const;

    bool Fired() const;
    bool Abandoned() const;
    bool Pending() const { return !Fired() && !Abandoned(); }

    const std::shared_ptr<State>& GetState() const { return state_; }

    static void FireState(const std::shared_ptr<State>& s);

private:
    std::shared_ptr<State> state_;
};

class Routine {
public:
    enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until, Child, Completions };
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct NextFrameAwait { };
    struct SecondsAwait { float seconds; };
    struct RealSecondsAwait { float seconds; };
    struct UntilAwait { std::function<bool()> predicate; };
    struct AllAwait { std::vector<Completion> parts; };

    struct Suspend {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    // Suspends unless every part has already ended; yields whether every part completed.
    struct CompletionsWait {
        std::vector<std::shared_ptr<Completion::State>> parts;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        bool await_resume() const noexcept;
    };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float remaining = 0.f;
        std::function<bool()> predicate;
        std::unique_ptr<Routine> child;
        std::vector<std::shared_ptr<Completion::State>> awaited;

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
        CompletionsWait await_transform(Completion c) { return await_transform(AllAwait{{std::move(c)}}); }
        CompletionsWait await_transform(AllAwait a);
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
    // Resumes the innermost wait if the completions it awaits have all ended (and the routines
    // waiting on it, when it ends). Returns true while the routine still runs.
    bool Wake();

private:
    bool ResumeUntilWait();
    Handle handle_;
    bool resuming_ = false;  // its code is on the stack: it cannot be resumed again from there
};

inline Routine::NextFrameAwait NextFrame() { return {}; }
inline Routine::SecondsAwait Seconds(float s) { return {s}; }
inline Routine::RealSecondsAwait RealSeconds(float s) { return {s}; }
inline Routine::UntilAwait Until(std::function<bool()> predicate) { return {std::move(predicate)}; }
inline Routine::AllAwait All(std::vector<Completion> parts) { return {std::move(parts)}; }

// Completes with the tween (after the tween's own OnComplete, which must be set before this);
// abandoned when the tween ends without completing. A tween no longer running is abandoned.
Completion Done(const TweenHandle& tween);
// Completes when the routine runs to its end; abandoned when it is stopped or was not running.
Completion Done(RoutineHandle routine);
inline Completion Done(Completion c) { return c; }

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
    // A completion that fires when the routine ends by itself.
    Completion Ended(RoutineHandle handle);
    // The routine whose code runs now (0 outside the scheduler).
    uint64_t CurrentId() const { return current_; }
    // Resumes a routine whose awaited completion fired (see Routine::Wake); does nothing for
    // one stopped, or whose owner is gone, disabled or being destroyed.
    void Wake(uint64_t id);
    void Step(float deltaTime, float unscaledDeltaTime);
    size_t Count() const { return entries_.size(); }
    void Clear();

private:
    struct Entry {
        uint64_t id;
        ObjectRegistry::Id owner;
        std::unique_ptr<Routine> routine;
        bool stopped = false;
        std::function<void()> onEnd;  // fires Ended's completion; dropped unfired when stopped
    };
    Entry* Find(uint64_t id);
    bool OwnerRuns(const Entry& e);
    void Finish(Entry& e);
    static void Drop(Entry& e);
    void Compact();
    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // started during Step; join at its end
    bool stepping_ = false;
    int running_ = 0;
    uint64_t nextId_ = 1;
    uint64_t current_ = 0;
};

}  // namespace engine

/*
 * Runs coroutines in per-frame steps. Each co_await records its kind of wait in the promise;
 * Routine::Step reads it, counts down or tests it, and resumes the coroutine once the wait is
 * over. Awaiting another routine stores it as a child in the promise, and stepping the parent
 * steps the child. RoutineScheduler holds the top-level routines with their owners. Because
 * running routine code may start or stop routines, a stop only sets a flag, and Compact erases
 * flagged entries when no routine code is running.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/Component.h"
#include "engine/Log.h"

namespace engine {

// The exception ends here: the coroutine goes on to its final suspend point and reports done. A
// parent awaiting it therefore resumes as after a normal finish and is not told of the failure.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("Routine stopped by exception: {}", e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
    wait = WaitKind::None;
}

Routine::Suspend Routine::promise_type::await_transform(Routine&& r) {
    child = std::make_unique<Routine>(std::move(r));
    wait = WaitKind::Child;
    // The child runs to its first wait at once. Even if it finishes here the parent still
    // suspends, and resumes on its next Step.
    child->Begin();
    return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::ResumeUntilWait() {
    if (!handle_ || handle_.done()) return false;
    // Cleared first, so an old wait cannot linger; the next co_await sets a new one.
    handle_.promise().wait = WaitKind::None;
    handle_.resume();
    return !handle_.done();
}

void Routine::Begin() { ResumeUntilWait(); }

namespace {
// A wait of whole frames must end on its last frame: 6 × (1/60 as float) falls a hair short of
// 0.1f, which would cost a seventh frame.
constexpr float kWaitSlack = 1e-5f;
}  // namespace

bool Routine::Step(float deltaTime, float unscaledDeltaTime) {
    if (!handle_ || handle_.done()) return false;
    auto& p = handle_.promise();
    bool resume = false;
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame: resume = true; break;
        case WaitKind::Seconds:
            // Overshoot is not carried over: Seconds(0.25) at 0.1 per step ends on the third step,
            // and the extra 0.05 is lost to the next wait.
            p.remaining -= deltaTime;
            resume = p.remaining <= kWaitSlack;
            break;
        case WaitKind::RealSeconds:
            p.remaining -= unscaledDeltaTime;
            resume = p.remaining <= kWaitSlack;
            break;
        // An empty predicate counts as already true.
        case WaitKind::Until: resume = !p.predicate || p.predicate(); break;
        case WaitKind::Child:
            // A nested routine that finishes hands control back in the same frame.
            if (p.child && p.child->Step(deltaTime, unscaledDeltaTime)) return true;
            p.child.reset();
            resume = true;
            break;
    }
    if (resume) return ResumeUntilWait();
    return true;
}

RoutineScheduler& RoutineScheduler::Get() {
    static RoutineScheduler scheduler;
    return scheduler;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    Entry e{nextId_++, owner ? owner->GetId() : ObjectRegistry::Id{}, std::make_unique<Routine>(std::move(routine))};
    RoutineHandle handle{e.id};
    // The Routine lives on the heap, so this pointer stays good when the vector grows and moves
    // its entries.
    Routine* r = e.routine.get();
    // Join the list before running, so the routine can stop itself from its first section.
    (stepping_ ? added_ : entries_).push_back(std::move(e));
    // A non-zero count makes Compact hold off, so a Stop from inside Begin cannot free the frame
    // being run.
    ++running_;
    r->Begin();
    --running_;
    if (r->Done()) Stop(handle);
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == handle.id) e.stopped = true;
    Compact();
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (!owner) return;
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.owner == owner->GetId()) e.stopped = true;
    Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == handle.id) return !e.stopped;
    return false;
}

void RoutineScheduler::Compact() {
    // A routine's frame is never freed while some routine code is on the stack.
    if (stepping_ || running_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

void RoutineScheduler::Step(float deltaTime, float unscaledDeltaTime) {
    stepping_ = true;
    ++running_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stopped) continue;
        if (e.owner.generation != 0) {
            auto* owner = dynamic_cast<Component*>(ObjectRegistry::Resolve(e.owner));
            if (!owner || owner->IsDestroying()) { e.stopped = true; continue; }
            // An inactive owner pauses the routine without ending it; no time is counted down, not
            // even for RealSeconds.
            if (!owner->IsActiveAndEnabled()) continue;
        }
        // Step may start new routines (they go to added_), so keep no reference across it.
        Routine* r = e.routine.get();
        if (!r->Step(deltaTime, unscaledDeltaTime)) entries_[i].stopped = true;
    }
    stepping_ = false;
    --running_;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
    // These already ran their first section in Start, so their first Step comes on the next frame.
    for (auto& e : added_)
        if (!e.stopped) entries_.push_back(std::move(e));
    added_.clear();
}

void RoutineScheduler::Clear() {
    entries_.clear();
    added_.clear();
}

}  // namespace engine

/*
 * Coroutines are driven from two entry points: RoutineScheduler::Step once per frame, and
 * RoutineScheduler::Wake when an awaited completion fires. A co_await passes through a
 * promise_type::await_transform, which records the kind of wait; Routine::Step and Routine::Wake
 * read that record to decide whether to resume. A routine that ends fires the callbacks in its
 * entry's onEnd, which may wake others within the same call. Meanwhile current_ tells an await
 * which routine to register as waiter, and stepping_ and running_ hold back the freeing of frames
 * whose code may still be on the stack.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Tween.h"

namespace engine {

// Ends once, as fired or as abandoned; whichever comes first stays.
struct Completion::State {
    bool fired = false;
    bool abandoned = false;
    int callbacks = 0;               // handed out and not yet thrown away
    std::vector<uint64_t> waiters;   // routines (by id) to wake when it fires
    bool Ended() const { return fired || abandoned; }
};

namespace {
// Shared by the copies of one callback; the last copy to go abandons a completion never fired.
struct Trigger {
    std::weak_ptr<Completion::State> state;
    explicit Trigger(const std::shared_ptr<Completion::State>& s) : state(s) { ++s->callbacks; }
    ~Trigger() {
        // Abandoning wakes nobody: a waiting routine finds out at its next Step. A state already
        // freed makes lock() return null, and nothing is left to mark.
        if (auto s = state.lock(); s && --s->callbacks == 0 && !s->fired) s->abandoned = true;
    }
    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;
};
}  // namespace

Completion::Completion() : state_(std::make_shared<State>()) {}

std::function<void()> Completion::Callback() const {
    // One Trigger per call, so copying the returned function does not raise the count. It holds
    // the state weakly, so a callback kept for long does not keep an unwanted state alive.
    auto trigger = std::make_shared<Trigger>(state_);
    return [trigger] {
        if (auto s = trigger->state.lock()) Completion::FireState(s);
    };
}

void Completion::Fire() const { FireState(state_); }

void Completion::FireState(const std::shared_ptr<State>& s) {
    if (s->Ended()) return;
    s->fired = true;
    // Waking may run routine code that awaits this state again: work on a copy.
    auto waiters = std::move(s->waiters);
    s->waiters.clear();
    for (uint64_t id : waiters) RoutineScheduler::Get().Wake(id);
}

void Completion::Abandon() const {
    if (!state_->Ended()) state_->abandoned = true;
}

bool Completion::Fired() const { return state_->fired; }
bool Completion::Abandoned() const { return state_->abandoned; }

Completion Done(const TweenHandle& tween) {
    Completion c;
    TweenManager::Data* d = TweenManager::Get().Find(tween.Id());
    if (!d || d->dead) {
        c.Abandon();
        return c;
    }
    // The tween's data now owns the only callback, so destroying that data unfired abandons the
    // completion. The earlier handler runs first.
    d->onComplete = [own = std::move(d->onComplete), fire = c.Callback()] {
        if (own) own();
        fire();
    };
    return c;
}

Completion Done(RoutineHandle routine) { return RoutineScheduler::Get().Ended(routine); }

bool Routine::CompletionsWait::await_ready() const noexcept {
    for (auto& p : parts)
        if (!p->Ended()) return false;
    return true;
}

// All({}) has no parts, so it is ready at once and yields true.
bool Routine::CompletionsWait::await_resume() const noexcept {
    for (auto& p : parts)
        if (!p->fired) return false;
    return true;
}

Routine::CompletionsWait Routine::promise_type::await_transform(AllAwait a) {
    CompletionsWait w;
    for (auto& c : a.parts) w.parts.push_back(c.GetState());
    if (w.await_ready()) return w;  // no suspension: nothing to remember
    wait = WaitKind::Completions;
    awaited = w.parts;
    // The current id is that of the outermost routine, even when a nested one awaits;
    // Routine::Wake then walks down the children to the wait. With id 0 nothing is registered, and
    // only Step notices the end.
    if (uint64_t id = RoutineScheduler::Get().CurrentId())
        for (auto& p : w.parts)
            if (!p->Ended()) p->waiters.push_back(id);
    return w;
}

// Returning from here takes the coroutine to its final suspend, so a throwing routine counts as
// ended: its Ended completion fires, and a parent awaiting it carries on.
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
    // The child runs to its first wait inside the parent's co_await. The parent suspends
    // afterwards even if the child has already ended.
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
    auto& p = handle_.promise();
    // Cleared before resuming, because the code that runs next records its own new wait here.
    p.wait = WaitKind::None;
    p.awaited.clear();
    resuming_ = true;
    handle_.resume();
    resuming_ = false;
    return !handle_.done();
}

namespace {
bool AllEnded(const std::vector<std::shared_ptr<Completion::State>>& parts) {
    for (auto& p : parts)
        if (!p->Ended()) return false;
    return true;
}
}  // namespace

bool Routine::Wake() {
    if (!handle_ || handle_.done()) return false;
    // Resuming a coroutine that is not suspended is undefined behaviour. A wake skipped here is
    // not lost, since Step checks the completions again.
    if (resuming_) return true;
    auto& p = handle_.promise();
    switch (p.wait) {
        case WaitKind::Completions:
            // With All of two parts, the first to fire gets here and changes nothing; the second
            // finds both ended and resumes.
            if (AllEnded(p.awaited)) return ResumeUntilWait();
            return true;
        case WaitKind::Child:
            if (p.child && p.child->Wake()) return true;
            // The child has ended: its frame is destroyed before the parent continues, in this
            // same call.
            p.child.reset();
            return ResumeUntilWait();
        default: return true;
    }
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
            // Overshoot is not carried into the next wait: Seconds(0.05f) at 1/30 s per frame
            // resumes on the second frame with about -0.017 left, which is dropped.
            p.remaining -= deltaTime;
            resume = p.remaining <= kWaitSlack;
            break;
        case WaitKind::RealSeconds:
            p.remaining -= unscaledDeltaTime;
            resume = p.remaining <= kWaitSlack;
            break;
        // First tested on the step after the await, not at the await itself; an empty predicate
        // resumes.
        case WaitKind::Until: resume = !p.predicate || p.predicate(); break;
        // Fired parts woke the routine already; this sees the abandoned ones.
        case WaitKind::Completions: resume = AllEnded(p.awaited); break;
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
    Entry e{nextId_++, owner ? owner->GetId() : ObjectRegistry::Id{}, std::make_unique<Routine>(std::move(routine)), false, {}};
    RoutineHandle handle{e.id};
    // The Routine lives on the heap, so this pointer stays good when the vector holding its entry
    // grows.
    Routine* r = e.routine.get();
    // Join the list before running, so the routine can stop itself from its first section.
    (stepping_ ? added_ : entries_).push_back(std::move(e));
    ++running_;
    uint64_t outer = std::exchange(current_, handle.id);
    r->Begin();
    current_ = outer;
    --running_;
    if (r->Done()) {
        // Looked up again, since the routine's first section may have started others and moved the
        // entries.
        if (Entry* started = Find(handle.id)) Finish(*started);
        Compact();
    }
    return handle;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == id) return &e;
    return nullptr;
}

bool RoutineScheduler::OwnerRuns(const Entry& e) {
    // Generation 0 marks a routine started without an owner.
    if (e.owner.generation == 0) return true;
    auto* owner = dynamic_cast<Component*>(ObjectRegistry::Resolve(e.owner));
    return owner && !owner->IsDestroying() && owner->IsActiveAndEnabled();
}

// A routine that ran to its end: its Ended completion fires (which may wake others).
void RoutineScheduler::Finish(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    // Moved to a local first: the call may wake routines that start others, and the vector holding
    // e may then reallocate.
    if (auto onEnd = std::move(e.onEnd)) onEnd();
}

// A routine stopped before its end: its Ended completion is abandoned at once.
void RoutineScheduler::Drop(Entry& e) {
    e.stopped = true;
    // Destroying the callbacks is what abandons the completions. The frame itself stays until the
    // entry is erased.
    e.onEnd = nullptr;
}

Completion RoutineScheduler::Ended(RoutineHandle handle) {
    Completion c;
    Entry* e = Find(handle.id);
    if (!e || e->stopped) {
        c.Abandon();
        return c;
    }
    auto fire = c.Callback();
    // Each call adds its own completion to the chain; they fire in the order they were asked for.
    e->onEnd = [before = std::move(e->onEnd), fire] {
        if (before) before();
        fire();
    };
    return c;
}

void RoutineScheduler::Wake(uint64_t id) {
    Entry* e = Find(id);
    // Skipping a disabled owner's routine loses nothing: once the owner is enabled, Step sees the
    // ended completions.
    if (!e || e->stopped || !OwnerRuns(*e)) return;
    Routine* r = e->routine.get();
    ++running_;
    // Wakes nest inside other routines' code, so the outer id is put back for that routine's later
    // awaits.
    uint64_t outer = std::exchange(current_, id);
    bool runs = r->Wake();
    current_ = outer;
    --running_;
    if (!runs)
        if (Entry* woken = Find(id)) Finish(*woken);
    Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == handle.id) Drop(e);
    Compact();
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (!owner) return;
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.owner == owner->GetId()) Drop(e);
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
    // The list keeps its size during the loop, as starts go to added_ and Compact returns early,
    // so index i stays valid.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stopped) continue;
        if (e.owner.generation != 0) {
            auto* owner = dynamic_cast<Component*>(ObjectRegistry::Resolve(e.owner));
            if (!owner || owner->IsDestroying()) { Drop(e); continue; }
            // Time does not count down while the owner is disabled; a Seconds wait continues where
            // it paused.
            if (!owner->IsActiveAndEnabled()) continue;
        }
        // Step may start new routines (they go to added_), so keep no reference across it.
        Routine* r = e.routine.get();
        uint64_t id = e.id;
        current_ = id;
        bool runs = r->Step(deltaTime, unscaledDeltaTime);
        current_ = 0;
        if (!runs) Finish(entries_[i]);
    }
    stepping_ = false;
    --running_;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
    // These already ran their first section in Start and get their first Step next frame.
    for (auto& e : added_)
        if (!e.stopped) entries_.push_back(std::move(e));
    added_.clear();
}

// Frees frames at once, without Compact's check, so it must not be called from routine code.
// Pending Ended completions become abandoned.
void RoutineScheduler::Clear() {
    entries_.clear();
    added_.clear();
}

}  // namespace engine

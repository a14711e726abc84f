/*
 * Runs callbacks after a delay from one shared list, where an empty callback marks an entry as
 * finished or cancelled. Step counts the timers down, moves the due callbacks out, removes the
 * dead entries and only then makes the calls, so a callback may add timers or clear the list.
 */
#include "engine/Timers.h"

#include <algorithm>

namespace engine {

namespace {

struct Timer {
    uint64_t id;
    double remaining;
    Timers::Clock clock;
    // Keeps a timer made without a target from being dropped as if its target had been destroyed.
    bool bound;
    ObjectRegistry::Id target;
    std::function<void()> fn;
    bool started = false;
};

std::vector<Timer>& All() {
    static std::vector<Timer> timers;
    return timers;
}

uint64_t& NextId() {
    static uint64_t next = 1;
    return next;
}

}  // namespace

uint64_t Timers::After(float seconds, std::function<void()> fn, Clock clock, const Object* target) {
    uint64_t id = NextId()++;
    All().push_back({id, std::max(0.f, seconds), clock, target != nullptr, target ? target->GetId() : ObjectRegistry::Id{},
                     std::move(fn)});
    return id;
}

void Timers::Cancel(uint64_t id) {
    for (auto& t : All())
        if (t.id == id) t.fn = nullptr;
}

size_t Timers::Count() {
    return size_t(std::count_if(All().begin(), All().end(), [](const Timer& t) { return bool(t.fn); }));
}

void Timers::Step(float deltaTime, float unscaledDeltaTime) {
    // Due timers run after the pass, in order of creation; new ones wait for the next step.
    std::vector<std::function<void()>> due;
    for (auto& t : All()) {
        if (!t.fn) continue;
        if (t.bound && !ObjectRegistry::Resolve(t.target)) {
            t.fn = nullptr;
            continue;
        }
        // The first step only arms the timer: 0.1 s stepped by 0.05 fires on the third step, a
        // zero delay on the first.
        if (!t.started) {
            t.started = true;
            if (t.remaining > 0) continue;
        } else {
            t.remaining -= t.clock == Clock::Real ? unscaledDeltaTime : deltaTime;
        }
        // The tolerance keeps rounding residue from costing an extra frame.
        if (t.remaining <= 1e-6) {
            due.push_back(std::move(t.fn));
            t.fn = nullptr;
        }
    }
    std::erase_if(All(), [](const Timer& t) { return !t.fn; });
    for (auto& fn : due) fn();
}

void Timers::Clear() { All().clear(); }

}  // namespace engine

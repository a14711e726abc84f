/*
 * Turns changes of a component's state into paired lifecycle calls. SetEnabled leads into
 * RefreshEnabledState, which compares the wanted state with enabledCalled_ and calls out only when
 * they differ. Routines need an enabled component on an active node to start, and are stopped just
 * before OnDisable.
 */
#include "engine/Component.h"

#include "engine/Scene.h"

#include <atomic>

namespace engine {

uint32_t Component::NextTypeId() {
    static std::atomic<uint32_t> next{0};
    // Counting starts at 1, because 0 marks a component that has not been added.
    return ++next;
}

Component::~Component() { Scene::Current().UnregisterComponent(this); }

const std::string& Component::Name() const {
    static const std::string empty;
    return node_ ? node_->Name() : empty;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshEnabledState();
}

void Component::RefreshEnabledState() {
    if (!node_) return;
    bool active = !destroyed_ && node_->ActiveInHierarchy();
    // Awake runs the first time the node is active, even for a disabled component.
    if (active && !awakened_ && !destroying_) {
        awakened_ = true;
        Awake();
    }
    // Worked out after Awake, so an Awake that calls SetEnabled(false) gets no OnEnable.
    bool want = active && enabled_ && !destroying_ && awakened_;
    if (want && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!want && enabledCalled_) {
        enabledCalled_ = false;
        RoutineScheduler::Get().StopAllOf(this);
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!enabled_ || destroying_ || !node_ || !node_->ActiveInHierarchy()) return {};
    return RoutineScheduler::Get().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { RoutineScheduler::Get().Stop(handle); }

}  // namespace engine

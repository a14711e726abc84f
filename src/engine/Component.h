#pragma once
// A behaviour attached to a node. The engine calls the entry points below; game code overrides them.
//
// Order: Awake when added; OnEnable when it becomes active and enabled; Start once before its
// first Update; Update and LateUpdate every frame; FixedUpdate at each physics step; OnDisable
// when it stops being active; OnDestroy before it is freed; OnApplicationPause on focus changes.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Node;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node* GetNode() const { return node_; }
    Node& node() const { return *node_; }
    const std::string& Name() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;  // defined below, once Node is complete: every frame asks

    template <class T> T* GetComponent() const;

    // Frame-stepped routines owned by this component; they stop when it is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);

    // Engine entry points.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Entry points a component type may override, as bits of its phase set.
    static constexpr uint8_t kUpdatePhase = 1, kFixedUpdatePhase = 2, kLateUpdatePhase = 4;
    static constexpr uint8_t kEveryPhase = kUpdatePhase | kFixedUpdatePhase | kLateUpdatePhase;
    // The phases type T has its own code for. A type that names the entry point itself (or
    // through a base between it and Component) is counted; so is anything the check cannot read.
    template <class T> static constexpr uint8_t PhasesOf() {
        uint8_t phases = 0;
        if constexpr (requires { &T::Update; }) {
            if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) phases |= kUpdatePhase;
        } else {
            phases |= kUpdatePhase;
        }
        if constexpr (requires { &T::FixedUpdate; }) {
            if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) phases |= kFixedUpdatePhase;
        } else {
            phases |= kFixedUpdatePhase;
        }
        if constexpr (requires { &T::LateUpdate; }) {
            if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) phases |= kLateUpdatePhase;
        } else {
            phases |= kLateUpdatePhase;
        }
        return phases;
    }

    // A dense number for the component's own type, given when it is added to a node.
    uint32_t TypeId() const { return typeId_; }
    template <class T> static uint32_t TypeIdOf() {
        static const uint32_t id = NextTypeId();
        return id;
    }

    // `c` as a T, or null: what dynamic_cast<T*>(c) gives, learnt once per component type
    // (the cast's answer and offset depend only on the type the component was made as).
    template <class T> static const T* Cast(const Component* c) { return Cast<T>(const_cast<Component*>(c)); }
    template <class T> static T* Cast(Component* c) {
        if (!c) return nullptr;
        if constexpr (std::is_base_of_v<T, Component>) {
            return c;
        } else {
            // Main thread in practice; one table per thread keeps any other caller safe.
            static thread_local std::vector<int64_t> offsets;
            const uint32_t id = c->typeId_;
            if (id >= offsets.size()) offsets.resize(id + 1, kUnknownOffset);
            int64_t& known = offsets[id];
            if (known == kUnknownOffset) {
                T* t = dynamic_cast<T*>(c);
                // A component not added through AddComponent has no type of its own (0): never learnt.
                if (id == 0) return t;
                known = t ? int64_t(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : kNoOffset;
            }
            return known == kNoOffset ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + known);
        }
    }

private:
    friend class Node;
    friend class Scene;
    static constexpr int64_t kUnknownOffset = INT64_MIN, kNoOffset = INT64_MIN + 1;
    static uint32_t NextTypeId();
    void RefreshEnabledState();  // calls OnEnable/OnDisable when the effective state changes

    Node* node_ = nullptr;  // owner, non-owning back pointer
    // Which of Update, FixedUpdate and LateUpdate the component's type overrides (Scene keeps a
    // list per phase, so a frame never calls an empty entry point).
    uint8_t phases_ = kEveryPhase;
    uint32_t typeId_ = 0;  // TypeIdOf the type it was made as; 0 until added
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyed_ = false;      // OnDestroy delivered
};

}  // namespace engine

// Node completes Component's templates.
#include "engine/Node.h"

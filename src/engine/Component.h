#pragma once
// A behaviour attached to a node. The engine calls the entry points below; game code overrides them.
//
// Order: Awake when added; OnEnable when it becomes active and enabled; Start once before its
// first Update; Update and LateUpdate every frame; FixedUpdate at each physics step; OnDisable
// when it stops being active; OnDestroy before it is freed; OnApplicationPause on focus changes.

#include <functional>
#include <string>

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
    bool IsActiveAndEnabled() const;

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

private:
    friend class Node;
    friend class Scene;
    void RefreshEnabledState();  // calls OnEnable/OnDisable when the effective state changes

    Node* node_ = nullptr;  // owner, non-owning back pointer
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyed_ = false;      // OnDestroy delivered
};

}  // namespace engine

// Node completes Component's templates.
#include "engine/Node.h"

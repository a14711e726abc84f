#pragma once
// One blood droplet: a physics body that bursts out of a dying enemy and later homes into its
// target. Available (free for the pool) while its node is inactive.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

class b2Body;
class BloodEffectController;

class BloodEffect : public engine::Component {
public:
    float minScale = 0.2f;
    float maxScale = 0.32f;
    float minForce = 10.f;
    float maxForce = 100.f;
    float moveTime = 0.25f;
    bool startMove = false;
    engine::Vec3 originPos;
    float timeCounter = 0.f;
    engine::Ref<engine::Node> target;  // where the droplet homes to

    // Set by the controller that owns the physics world; null until then, and nulled by that
    // controller before its world goes away.
    b2Body* body = nullptr;
    engine::Ref<BloodEffectController> owner;

    void Show(engine::Vec3 position, engine::Ref<engine::Node> target);
    bool IsAvailable() const;
    void Move();
    void Update() override;
    void OnDestroy() override;

    bool IsKinematic() const;
    // Scale of the force of the burst into the impulse given to the body (mass 1).
    static constexpr float kForceToImpulse = 0.05f;
    // Copies the body's position onto the node (after a physics step).
    void SyncFromBody();

    // Back to the pool: hidden, no homing, no pending homing.
    void Hide();

private:
    void BeginHoming();
    engine::TweenHandle pendingMove;
};

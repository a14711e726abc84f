/*
 * Takes a droplet through two phases. Show throws it as a dynamic body, and SyncFromBody copies
 * the body's position to the node; Move then schedules BeginHoming, after which Update moves the
 * node and drags the body along. Hide ends either phase and frees the droplet for reuse.
 */
#include "presentation/BloodEffect.h"

#include <box2d/box2d.h>

#include <random>

#include "engine/Node.h"
#include "engine/Time.h"
#include "foundation/Utils.h"
#include "presentation/BloodEffectController.h"

using engine::Ref;
using engine::Vec3;

bool BloodEffect::IsAvailable() const { return GetNode() && !GetNode()->ActiveSelf(); }

bool BloodEffect::IsKinematic() const { return body && body->GetType() == b2_kinematicBody; }

void BloodEffect::Show(Vec3 position, Ref<engine::Node> target_) {
    target = target_;
    pendingMove.Kill();
    startMove = false;
    timeCounter = 0.f;
    GetNode()->SetPosition(position);
    GetNode()->SetActive(true);
    if (body) {
        body->SetType(b2_dynamicBody);
        // A body without fixtures has no mass of its own; without one it ignores forces.
        b2MassData mass{1.f, b2Vec2(0.f, 0.f), 0.f};
        body->SetMassData(&mass);
        body->SetTransform(b2Vec2(position.x, position.y), 0.f);
        body->SetLinearVelocity(b2Vec2(0.f, 0.f));
        body->SetAwake(true);
        float sx = std::bernoulli_distribution(0.5)(Utils::Random()) ? 1.f : -1.f;
        float f1 = Utils::RandomRange(minForce, maxForce);
        float f2 = Utils::RandomRange(minForce, maxForce);
        // With mass 1 the impulse equals the launch speed: forces from 10 to 100 give 0.5 to 5
        // units per second on each axis, left or right at random and upwards.
        body->ApplyLinearImpulseToCenter(b2Vec2(sx * f1 * kForceToImpulse, f2 * kForceToImpulse), true);
    }
    float s = Utils::RandomRange(minScale, maxScale);
    GetNode()->SetLocalScale(Vec3(s, s, s));
}

// The random delay staggers the droplets of a burst. A repeated call restarts the delay, and
// without a target the droplet stays under physics.
void BloodEffect::Move() {
    if (!target.Get()) return;
    pendingMove.Kill();
    Ref<BloodEffect> self(this);
    pendingMove = engine::Tween::DelayedCall(Utils::RandomRange(0.1f, 0.2f), [self] {
        if (auto* s = self.Get()) s->BeginHoming();
    });
}

void BloodEffect::BeginHoming() {
    if (!GetNode()->ActiveSelf()) return;
    originPos = GetNode()->Position();
    timeCounter = 0.f;
    moveTime = Utils::RandomRange(0.2f, 0.5f);
    if (body) {
        // A kinematic body ignores gravity and is skipped by SyncFromBody, so Update alone decides
        // the position from here on.
        body->SetType(b2_kinematicBody);
        body->SetLinearVelocity(b2Vec2(0.f, 0.f));
    }
    startMove = true;
}

void BloodEffect::Update() {
    if (!startMove) return;
    engine::Node* t = target.Get();
    if (!t) {
        // The target is gone: a droplet frozen in mid-air would hang there until the next level.
        Hide();
        return;
    }
    timeCounter += engine::Time::deltaTime;
    // A quarter of the way through moveTime gives k = 0.25; a moveTime of 0 arrives at once
    // instead of dividing by zero.
    float k = moveTime > 0.f ? std::clamp(timeCounter / moveTime, 0.f, 1.f) : 1.f;
    // Read again each frame, so the droplet follows a moving target.
    Vec3 to = t->Position() + Vec3(0.f, 0.5f, 0.f);
    Vec3 p = Vec3::Lerp(originPos, to, k);
    GetNode()->SetPosition(p);
    if (body) body->SetTransform(b2Vec2(p.x, p.y), 0.f);
    if (timeCounter >= moveTime) {
        startMove = false;
        Hide();
        if (auto* c = owner.Get()) c->PlayBloodSound();
    }
}

void BloodEffect::Hide() {
    pendingMove.Kill();
    startMove = false;
    if (body) {
        body->SetLinearVelocity(b2Vec2(0.f, 0.f));
        body->SetType(b2_kinematicBody);
    }
    GetNode()->SetActive(false);
}

void BloodEffect::SyncFromBody() {
    if (!body || body->GetType() != b2_dynamicBody || !GetNode()->ActiveSelf()) return;
    b2Vec2 p = body->GetPosition();
    float z = GetNode()->Position().z;
    GetNode()->SetPosition(Vec3(p.x, p.y, z));
}

void BloodEffect::OnDestroy() {
    pendingMove.Kill();
    // The body belongs to the owner's world and has to be destroyed through it. If that world went
    // first, the controller has already nulled the pointer.
    if (body)
        if (auto* c = owner.Get()) c->World()->DestroyBody(body);
    body = nullptr;
}

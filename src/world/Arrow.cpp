/*
 * Flies a projectile in a straight line to a point fixed when FlyTo is called, then runs the
 * callback, plays an effect and a sound, and destroys its own node. Launch places the arrow, but
 * Update leaves it still until FlyTo has set the target.
 */
#include "world/Arrow.h"

#include <cmath>
#include <numbers>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/Time.h"
#include "engine/render/ParticleSystem.h"
#include "presentation/SoundController.h"
#include "world/Entity.h"

using engine::Vec3;

// In degrees, counter-clockwise from the x axis: a step of (0, 1) gives 90.
float Arrow::LookAt2D(Vec3 step) {
    return std::atan2(step.y, step.x) * 180.f / std::numbers::pi_v<float>;
}

Arrow* Arrow::Launch(const std::string& templateName, engine::Node* shooter, const engine::Node* launcher) {
    if (!shooter) return nullptr;
    auto* arrow = engine::Prefabs::InstantiateWith<Arrow>(templateName, shooter, "Arrow");
    if (!arrow) return nullptr;
    arrow->GetNode()->SetPosition(launcher ? launcher->Position() : shooter->Position());
    return arrow;
}

void Arrow::FlyTo(Entity* entity, std::function<void()> callback) {
    // The position is read once, so an entity that moves later isn't followed.
    Vec3 at = entity ? entity->Position() : GetNode()->Position();
    targetPos = at + Vec3{0.f, kTargetRaise, 0.f};
    onComplete = std::move(callback);
    canFly = true;
}

void Arrow::Update() {
    if (!canFly) return;
    engine::Node* node = GetNode();
    Vec3 from = node->Position();
    Vec3 toTarget = targetPos - from;
    float remaining = toTarget.Length();
    float step = velocity * engine::Time::deltaTime;
    // Clamps the last step: 0.1 left and a step of 0.15 lands on the target instead of past it.
    Vec3 next = remaining <= step || remaining <= 0.f ? targetPos : from + toTarget * (step / remaining);
    Vec3 moved = next - from;
    if (moved.Length() > 0.f) node->SetRotation(LookAt2D(moved));
    node->SetPosition(next);
    if ((targetPos - next).Length() < kArriveDistance) {
        canFly = false;
        Complete();
    }
}

void Arrow::Complete() {
    // Moved out first, so the callback can't be run twice.
    if (auto done = std::move(onComplete)) {
        onComplete = nullptr;
        done();
    }
    if (engine::ParticleSystem* ps = destroyPs.Get()) {
        engine::Node* fx = ps->GetNode();
        fx->SetActive(true);
        // Detached from the arrow, whose node is destroyed below.
        fx->SetParent(nullptr, true);
        // Frees itself when its sparks are gone: a delayed call would die with the level's
        // tweens and leave the node at the root for good.
        ps->destroyWhenDone = true;
        ps->Play();
    }
    if (auto* sound = SoundController::Instance()) sound->PlaySlashAttack();
    engine::Node::Destroy(GetNode());
}

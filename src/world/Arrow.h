#pragma once
// The projectile of every shooter and of the pet dragon: flies in a straight line to a point
// fixed at launch (the target's position raised by 0.4), pointing where it flies, at `velocity`
// world units per second of scaled time, and reports its impact once.

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class ParticleSystem;
}
class Entity;

class Arrow : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> destroyPs;  // impact effect, may be absent
    float velocity = 1.f;
    engine::Vec3 targetPos;
    std::function<void()> onComplete;
    bool canFly = false;

    static constexpr float kTargetRaise = 0.4f;
    static constexpr float kArriveDistance = 0.01f;

    void FlyTo(Entity* entity, std::function<void()> callback);
    void Update() override;

    // Rotation about the depth axis, in degrees, that points along a step.
    static float LookAt2D(engine::Vec3 step);

    // Copies an arrow template as a child of `shooter`, placed at `launcher` (the shooter's own
    // position when the launcher is absent). Null when the template has no Arrow.
    static Arrow* Launch(const std::string& templateName, engine::Node* shooter, const engine::Node* launcher);

private:
    void Complete();
};

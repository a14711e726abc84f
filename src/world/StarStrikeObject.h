#pragma once
// One falling star of the star strike: flies in a straight line for 0.75 s of scaled time,
// explodes, reports, and goes back to its pool (hides) a second later.

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "world/OnceAction.h"

class SkeletonAnimator;

class StarStrikeObject : public engine::Component {
public:
    engine::Ref<SkeletonAnimator> anim;  // "Fly" and "Explosion"

    static constexpr const char* kFly = "Fly";
    static constexpr const char* kExplosion = "Explosion";
    static constexpr float kFallSeconds = 0.75f;
    static constexpr float kLingerSeconds = 1.f;

    void StartMove(engine::Vec3 position, engine::Vec3 target, std::function<void()> callback);
    // Free for the next strike (its node is inactive).
    bool IsAvailable() const;
    // A star destroyed in its fall still reports, so the strike (and the turn) ends.
    void OnDestroy() override;

private:
    OnceAction pendingLanding;
    engine::TweenHandle moveTween;
    engine::TweenHandle returnTween;
};

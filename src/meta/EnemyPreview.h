#pragma once
// The codex's animated preview: after 0.1 s it strikes once, goes back to idle, waits idleTime
// and strikes again, for as long as it lives. The loop starts on the preview's first frame and
// ends when the preview is destroyed or its popup hidden.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "presentation/AnimationDefine.h"

class SkeletonAnimatorUI;

class EnemyPreview : public engine::Component {
public:
    using ActionAnimation = AnimationDefine::ActionAnimation;

    float idleTime = 2.5f;
    ActionAnimation idleAnim = ActionAnimation::Idle;
    ActionAnimation attackAnim = ActionAnimation::Attack;
    engine::Ref<SkeletonAnimatorUI> skeletonAnimator;

    void Start() override;

    static constexpr float kFirstDelay = 0.1f;

protected:
    virtual engine::Routine Loop();
    // attackAnim once, then idle looping on the same animator.
    void StrikeThenIdle(SkeletonAnimatorUI* animator);
};

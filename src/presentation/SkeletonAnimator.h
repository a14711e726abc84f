#pragma once
// The game's only way to animate a world skeleton. Plays one animation at a time on track 0 and
// reports the end of a one-shot through a completion scheduled from the animation's length, in
// scaled time (slow motion stretches it).
//
// Pending completions: only a non-looping call with a callback cancels and replaces one; a
// loop (the idle after a strike) leaves it to fire. A completion is not tied to this object's
// lifetime: it fires even after the object is destroyed, so callbacks check what they touch.

#include <string>

#include "engine/skeleton/SkeletonAnimation.h"
#include "presentation/SkeletonAnimatorBase.h"

class SkeletonAnimator : public SkeletonAnimatorBase<engine::SkeletonAnimation> {
public:
    SkeletonAnimator() : SkeletonAnimatorBase(/*realTime=*/false, /*missingIsError=*/false) {}

    // Missing animation: logs a warning, plays nothing, keeps CurrentAnimation and never calls back.
    void SetAnimation(ActionAnimation actionAnimation, Callback callBack = nullptr, bool isLoop = false,
                      float speed = 1.f, float delayCallback = 0.f) {
        Play(actionAnimation, std::move(callBack), isLoop, speed, delayCallback);
    }
    // By name, for animations outside the enumeration ("LVL-up", "ShootsWebs"). No check and no
    // log; CurrentAnimation is unchanged. A missing name still calls back, on the next frame.
    void SetAnimation(const std::string& actionAnimation, Callback callBack = nullptr, bool isLoop = false,
                      float speed = 1.f);

    using SkeletonAnimatorBase::SetSkin;
    // Selects a skin of the current data by name.
    void SetSkin(const std::string& skinName);

    // The skeleton on the same scene object, looked up on first use and cached.
    engine::SkeletonAnimation* GetSkeletonAnimation();

protected:
    engine::SkeletonAnimation* Target() override { return GetSkeletonAnimation(); }

private:
    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;
};

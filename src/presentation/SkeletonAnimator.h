#pragma once
// The game's only way to animate a world skeleton. Plays one animation at a time on track 0 and
// reports the end of a one-shot through a completion scheduled from the animation's length, in
// scaled time (slow motion stretches it).
//
// Pending completions: only a non-looping call with a callback cancels and replaces one; a
// loop (the idle after a strike) leaves it to fire. A completion is not tied to this object's
// lifetime: it fires even after the object is destroyed, so callbacks check what they touch.

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "presentation/AnimationDefine.h"

class SkeletonAnimator : public engine::Component {
public:
    using ActionAnimation = AnimationDefine::ActionAnimation;
    using Callback = std::function<void()>;

    // Missing animation: logs a warning, plays nothing, keeps CurrentAnimation and never calls back.
    void SetAnimation(ActionAnimation actionAnimation, Callback callBack = nullptr, bool isLoop = false,
                      float speed = 1.f, float delayCallback = 0.f);
    // By name, for animations outside the enumeration ("LVL-up", "ShootsWebs"). No check and no
    // log; CurrentAnimation is unchanged. A missing name still calls back, on the next frame.
    void SetAnimation(const std::string& actionAnimation, Callback callBack = nullptr, bool isLoop = false,
                      float speed = 1.f);

    // Length in seconds of CurrentAnimation as stored in the data (speed not applied); 0 when missing.
    float GetCurrentAnimationDuration();

    void FlipForward();
    void FlipBackward();
    // Faces the target: x-scale −1 when this object is to the right of it, else 1.
    void FlipTo(const engine::Node* target);
    // Tweens the skeleton colour's alpha from its current value to 0.
    void DoFade(float duration = 0.5f);

    // Replaces the skeleton data asset and re-initialises the skeleton.
    void SetSkin(engine::SkeletonDataPtr skeletonDataAsset);
    // Selects a skin of the current data by name.
    void SetSkin(const std::string& skinName);

    // The skeleton on the same scene object, looked up on first use and cached.
    engine::SkeletonAnimation* GetSkeletonAnimation();
    ActionAnimation CurrentAnimation() const { return currentAnimation; }

private:
    void ScheduleCompletion(float seconds, Callback callBack);

    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;
    ActionAnimation currentAnimation = ActionAnimation::None;
    engine::TweenHandle completeTween;
    engine::TweenHandle fadeTween;
};

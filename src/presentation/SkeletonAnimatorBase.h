#pragma once
// What SkeletonAnimator (world skeletons) and SkeletonAnimatorUI (interface skeletons) share:
// playing one named animation on track 0, completions scheduled from the animation's length,
// flips, the fade and data replacement. `Player` is engine::SkeletonAnimation or
// engine::SkeletonGraphic; the two differ only in the clock of their completions and fades and in
// how loudly a missing animation is reported.

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "presentation/AnimationDefine.h"

template <class Player>
class SkeletonAnimatorBase : public engine::Component {
public:
    using ActionAnimation = AnimationDefine::ActionAnimation;
    using Callback = std::function<void()>;

    // Length in seconds of CurrentAnimation as stored in the data (speed not applied); 0 when missing.
    float GetCurrentAnimationDuration() {
        Player* p = Target();
        if (!p) return 0.f;
        const engine::Animation* a = p->FindAnimation(AnimationDefine::GetAnimation(currentAnimation));
        return a ? a->duration : 0.f;
    }

    void FlipForward() { SetScaleX(1.f); }
    void FlipBackward() { SetScaleX(-1.f); }
    // Faces the target: x-scale −1 when this object is to the right of it, else 1.
    void FlipTo(const engine::Node* target) {
        if (!target || !GetNode()) return;
        SetScaleX(GetNode()->Position().x > target->Position().x ? -1.f : 1.f);
    }
    // Tweens the skeleton colour's alpha from its current value to 0.
    void DoFade(float duration = 0.5f) {
        Player* p = Target();
        if (!p || !p->GetSkeleton()) return;
        fadeTween.Kill(false);
        engine::Ref<Player> ref(p);
        fadeTween = engine::Tween::Value(p->GetSkeleton()->color.a, 0.f, duration,
                                         [ref](float a) {
                                             if (auto* live = ref.Get(); live && live->GetSkeleton())
                                                 live->GetSkeleton()->color.a = a;
                                         })
                        .SetTarget(p)
                        .SetUpdate(realTime_);
    }
    // Replaces the skeleton data asset and re-initialises the skeleton.
    void SetSkin(engine::SkeletonDataPtr skeletonDataAsset) {
        if (Player* p = Target()) p->SetSkeletonData(std::move(skeletonDataAsset));
    }

    ActionAnimation CurrentAnimation() const { return currentAnimation; }

protected:
    // realTime: completions and fades ignore slow motion. missingIsError: a missing animation
    // is logged as an error rather than a warning.
    SkeletonAnimatorBase(bool realTime, bool missingIsError) : realTime_(realTime), missingIsError_(missingIsError) {}

    virtual Player* Target() = 0;

    // Plays a named animation of the enumeration. Missing: logged, nothing plays, the current
    // animation is kept and nothing calls back.
    void Play(ActionAnimation actionAnimation, Callback callBack, bool isLoop, float speed, float delayCallback) {
        const std::string& name = AnimationDefine::GetAnimation(actionAnimation);
        Player* p = Target();
        if (!p || !p->FindAnimation(name)) {
            std::string message = "Object " + Name() + " don't has animation name: " + name;
            if (missingIsError_) engine::Log::Error("{}", message);
            else engine::Log::Warning("{}", message);
            return;
        }
        currentAnimation = actionAnimation;
        p->GetState()->timeScale = speed;
        p->SetAnimation(name, isLoop);
        if (!callBack || isLoop) return;
        ScheduleCompletion(PlaySeconds(GetCurrentAnimationDuration(), speed) + delayCallback, std::move(callBack));
    }

    // A pending completion is cancelled and replaced.
    void ScheduleCompletion(float seconds, Callback callBack) {
        completeTween.Kill(false);
        completeTween = engine::Tween::DelayedCall(seconds, std::move(callBack), /*ignoreTimeScale=*/realTime_);
    }

    // A speed of 0 or less would never end the animation; the completion then comes after the
    // animation's plain length rather than never, so a turn waiting on it cannot stall.
    static float PlaySeconds(float duration, float speed) { return speed > 0.f ? duration / speed : duration; }

    ActionAnimation currentAnimation = ActionAnimation::None;
    engine::TweenHandle completeTween;
    engine::TweenHandle fadeTween;

private:
    void SetScaleX(float x) {
        if (Player* p = Target(); p && p->GetSkeleton()) p->GetSkeleton()->scaleX = x;
    }

    bool realTime_;
    bool missingIsError_;
};

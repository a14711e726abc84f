#include "presentation/SkeletonAnimator.h"

#include "engine/Log.h"
#include "engine/Node.h"

namespace {
// A speed of 0 or less would never end the animation; the completion then comes after the
// animation's plain length rather than never, so a turn waiting on it cannot stall.
float PlaySeconds(float duration, float speed) { return speed > 0.f ? duration / speed : duration; }
}  // namespace

engine::SkeletonAnimation* SkeletonAnimator::GetSkeletonAnimation() {
    if (auto* s = skeletonAnimation.Get()) return s;
    engine::SkeletonAnimation* found = GetNode() ? GetNode()->GetComponent<engine::SkeletonAnimation>() : nullptr;
    skeletonAnimation = found;
    return found;
}

void SkeletonAnimator::ScheduleCompletion(float seconds, Callback callBack) {
    completeTween.Kill(false);
    completeTween = engine::Tween::DelayedCall(seconds, std::move(callBack), /*ignoreTimeScale=*/false);
}

void SkeletonAnimator::SetAnimation(ActionAnimation actionAnimation, Callback callBack, bool isLoop, float speed,
                                    float delayCallback) {
    const std::string& name = AnimationDefine::GetAnimation(actionAnimation);
    engine::SkeletonAnimation* skeleton = GetSkeletonAnimation();
    if (!skeleton || !skeleton->FindAnimation(name)) {
        engine::Log::Warning("{}", "Object " + Name() + " don't has animation name: " + name);
        return;
    }
    currentAnimation = actionAnimation;
    skeleton->GetState()->timeScale = speed;
    skeleton->SetAnimation(name, isLoop);
    if (!callBack || isLoop) return;
    float duration = GetCurrentAnimationDuration();
    ScheduleCompletion(PlaySeconds(duration, speed) + delayCallback, std::move(callBack));
}

void SkeletonAnimator::SetAnimation(const std::string& actionAnimation, Callback callBack, bool isLoop, float speed) {
    engine::SkeletonAnimation* skeleton = GetSkeletonAnimation();
    const engine::Animation* animation = nullptr;
    if (skeleton && skeleton->GetState()) {
        skeleton->GetState()->timeScale = speed;
        animation = skeleton->SetAnimation(actionAnimation, isLoop);
    }
    if (!callBack || isLoop) return;
    float duration = animation ? animation->duration : 0.f;
    ScheduleCompletion(PlaySeconds(duration, speed), std::move(callBack));
}

float SkeletonAnimator::GetCurrentAnimationDuration() {
    engine::SkeletonAnimation* skeleton = GetSkeletonAnimation();
    if (!skeleton) return 0.f;
    const engine::Animation* a = skeleton->FindAnimation(AnimationDefine::GetAnimation(currentAnimation));
    return a ? a->duration : 0.f;
}

void SkeletonAnimator::FlipForward() {
    if (auto* s = GetSkeletonAnimation(); s && s->GetSkeleton()) s->GetSkeleton()->scaleX = 1.f;
}

void SkeletonAnimator::FlipBackward() {
    if (auto* s = GetSkeletonAnimation(); s && s->GetSkeleton()) s->GetSkeleton()->scaleX = -1.f;
}

void SkeletonAnimator::FlipTo(const engine::Node* target) {
    if (!target || !GetNode()) return;
    auto* s = GetSkeletonAnimation();
    if (!s || !s->GetSkeleton()) return;
    s->GetSkeleton()->scaleX = GetNode()->Position().x > target->Position().x ? -1.f : 1.f;
}

void SkeletonAnimator::DoFade(float duration) {
    auto* s = GetSkeletonAnimation();
    if (!s || !s->GetSkeleton()) return;
    fadeTween.Kill(false);
    engine::Ref<engine::SkeletonAnimation> ref(s);
    fadeTween = engine::Tween::Value(s->GetSkeleton()->color.a, 0.f, duration,
                                     [ref](float a) {
                                         if (auto* live = ref.Get(); live && live->GetSkeleton())
                                             live->GetSkeleton()->color.a = a;
                                     })
                    .SetTarget(s);
}

void SkeletonAnimator::SetSkin(engine::SkeletonDataPtr skeletonDataAsset) {
    if (auto* s = GetSkeletonAnimation()) s->SetSkeletonData(std::move(skeletonDataAsset));
}

void SkeletonAnimator::SetSkin(const std::string& skinName) {
    if (auto* s = GetSkeletonAnimation()) s->SetSkin(skinName);
}

/*
 * Plays world-skeleton animations by name, combining a cached skeleton lookup with the completion
 * timer inherited from the base class.
 */
#include "presentation/SkeletonAnimator.h"

engine::SkeletonAnimation* SkeletonAnimator::GetSkeletonAnimation() {
    // The Ref turns null when the skeleton is destroyed, and the lookup then runs again.
    if (auto* s = skeletonAnimation.Get()) return s;
    engine::SkeletonAnimation* found = GetNode() ? GetNode()->GetComponent<engine::SkeletonAnimation>() : nullptr;
    skeletonAnimation = found;
    return found;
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
    // A 1.2 s animation at speed 1.5 calls back after 0.8 s.
    ScheduleCompletion(PlaySeconds(duration, speed), std::move(callBack));
}

void SkeletonAnimator::SetSkin(const std::string& skinName) {
    if (auto* s = GetSkeletonAnimation()) s->SetSkin(skinName);
}

/*
 * Plays, flips, fades and reskins an interface skeleton through the graphic that Awake caches.
 * Before Awake, or once the graphic is destroyed, the calls change nothing, and SetAnimation logs
 * an error.
 */
#include "presentation/SkeletonAnimatorUI.h"

#include "engine/Log.h"
#include "engine/Node.h"

void SkeletonAnimatorUI::Awake() {
    skeletonGraphic = GetNode() ? GetNode()->GetComponent<engine::SkeletonGraphic>() : nullptr;
}

void SkeletonAnimatorUI::SetAnimation(ActionAnimation actionAnimation, Callback callBack, bool isLoop, float speed) {
    const std::string& name = AnimationDefine::GetAnimation(actionAnimation);
    engine::SkeletonGraphic* graphic = skeletonGraphic.Get();
    // Returning here drops callBack but leaves currentAnimation and a completion already pending
    // as they were.
    if (!graphic || !graphic->FindAnimation(name)) {
        engine::Log::Error("{}", "Object " + Name() + " don't has animation name: " + name);
        return;
    }
    currentAnimation = actionAnimation;
    graphic->GetState()->timeScale = speed;
    graphic->SetAnimation(name, isLoop);
    // A loop, or a call without a callback, does not cancel an earlier completion, which still
    // fires.
    if (!callBack || isLoop) return;
    // The length is looked up through currentAnimation, so that must be assigned first. A 2 s
    // animation at speed 2 completes after 1 s.
    float duration = GetCurrentAnimationDuration();
    // Speed 0 or less would never end; fall back to the plain length so nothing stalls.
    float seconds = speed > 0.f ? duration / speed : duration;
    completeTween.Kill(false);
    completeTween = engine::Tween::DelayedCall(seconds, std::move(callBack), /*ignoreTimeScale=*/true);
}

float SkeletonAnimatorUI::GetCurrentAnimationDuration() {
    engine::SkeletonGraphic* graphic = skeletonGraphic.Get();
    if (!graphic) return 0.f;
    const engine::Animation* a = graphic->FindAnimation(AnimationDefine::GetAnimation(currentAnimation));
    return a ? a->duration : 0.f;
}

void SkeletonAnimatorUI::FlipForward() {
    if (auto* g = skeletonGraphic.Get(); g && g->GetSkeleton()) g->GetSkeleton()->scaleX = 1.f;
}

void SkeletonAnimatorUI::FlipBackward() {
    if (auto* g = skeletonGraphic.Get(); g && g->GetSkeleton()) g->GetSkeleton()->scaleX = -1.f;
}

void SkeletonAnimatorUI::FlipTo(const engine::Node* target) {
    auto* g = skeletonGraphic.Get();
    if (!target || !GetNode() || !g || !g->GetSkeleton()) return;
    // Equal x positions give 1: a node at 5 facing a target at 3 gets -1, at 3 it gets 1.
    g->GetSkeleton()->scaleX = GetNode()->Position().x > target->Position().x ? -1.f : 1.f;
}

void SkeletonAnimatorUI::DoFade(float duration) {
    auto* g = skeletonGraphic.Get();
    if (!g || !g->GetSkeleton()) return;
    // Without this, an earlier fade would keep writing the same alpha alongside the new one.
    fadeTween.Kill(false);
    engine::Ref<engine::SkeletonGraphic> ref(g);
    fadeTween = engine::Tween::Value(g->GetSkeleton()->color.a, 0.f, duration,
                                     [ref](float a) {
                                         // Checked on every step because the graphic or its
                                         // skeleton can go away during the fade.
                                         if (auto* live = ref.Get(); live && live->GetSkeleton())
                                             live->GetSkeleton()->color.a = a;
                                     })
                    .SetTarget(g)
                    .SetUpdate(true);
}

void SkeletonAnimatorUI::SetSkin(engine::SkeletonDataPtr skeletonDataAsset) {
    if (auto* g = skeletonGraphic.Get()) g->SetSkeletonData(std::move(skeletonDataAsset));
}

/*
 * Here the coroutine itself times both the strike and the return to idle, so the strike gets no
 * completion callback; the drop is shown and hidden in the same steps.
 */
#include "meta/GoblinPreview.h"

#include "engine/Node.h"
#include "engine/Tween.h"
#include "presentation/SkeletonAnimatorUI.h"

engine::Routine GoblinPreview::Loop() {
    if (!skeletonAnimator.Get()) co_return;
    co_await engine::Seconds(kFirstDelay);
    co_await engine::Seconds(kLeadIn);
    while (true) {
        if (engine::Node* d = drop.Get()) {
            d->SetActive(true);
            // Interface y grows downwards: a hop up is a negative height.
            engine::Tween::LocalJump(d, d->LocalPosition(), -kJumpHeight, 1, kJumpDuration);
        }
        if (auto* a = skeletonAnimator.Get()) a->SetAnimation(attackAnim, nullptr, false, 1.f);
        // The hop takes 0.5 s of these 1.5 s, so the drop lies still for about 1 s before it is
        // hidden.
        co_await engine::Seconds(kDropShown);
        if (engine::Node* d = drop.Get()) d->SetActive(false);
        if (auto* a = skeletonAnimator.Get()) a->SetAnimation(idleAnim, nullptr, true, 1.f);
        co_await engine::Seconds(kIdle);
        co_await engine::Seconds(kRest);
    }
}

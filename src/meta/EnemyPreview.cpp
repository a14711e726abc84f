/*
 * Runs a coroutine that triggers a strike and then sleeps; the return to idle comes from the
 * strike's completion callback.
 */
#include "meta/EnemyPreview.h"

#include "presentation/SkeletonAnimatorUI.h"

void EnemyPreview::Start() { StartRoutine(Loop()); }

void EnemyPreview::StrikeThenIdle(SkeletonAnimatorUI* animator) {
    if (!animator) return;
    engine::Ref<SkeletonAnimatorUI> ref(animator);
    ActionAnimation idle = idleAnim;
    animator->SetAnimation(attackAnim, [ref, idle] {
        if (auto* a = ref.Get()) a->SetAnimation(idle, nullptr, true, 1.f);
    }, false, 1.f);
}

engine::Routine EnemyPreview::Loop() {
    if (!skeletonAnimator.Get()) co_return;
    co_await engine::Seconds(kFirstDelay);
    while (true) {
        StrikeThenIdle(skeletonAnimator.Get());
        // The wait begins together with the strike, so idleTime is the time from one strike to the
        // next.
        co_await engine::Seconds(idleTime);
    }
}

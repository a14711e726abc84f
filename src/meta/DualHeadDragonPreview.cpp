/*
 * Chains two strikes and a looping idle through nested completion callbacks, while the coroutine
 * only waits out the fixed period.
 */
#include "meta/DualHeadDragonPreview.h"

#include "presentation/SkeletonAnimatorUI.h"

engine::Routine DualHeadDragonPreview::Loop() {
    if (!skeletonAnimator.Get()) co_return;
    co_await engine::Seconds(kFirstDelay);
    while (true) {
        if (SkeletonAnimatorUI* animator = skeletonAnimator.Get()) {
            // The callbacks carry this Ref and copies of the animation values instead of the
            // component, and check the animator again at each stage.
            engine::Ref<SkeletonAnimatorUI> ref(animator);
            ActionAnimation second = attackAnim2, idle = idleAnim;
            animator->SetAnimation(attackAnim, [ref, second, idle] {
                if (auto* a = ref.Get())
                    a->SetAnimation(second, [ref, idle] {
                        if (auto* again = ref.Get()) again->SetAnimation(idle, nullptr, true, 1.f);
                    }, false, 1.f);
            }, false, 1.f);
        }
        co_await engine::Seconds(kPeriod);
    }
}

/*
 * Replaces the base loop: three animators get the same strike in one pass, and an unset one is
 * skipped.
 */
#include "meta/DragonPetPreview.h"

#include "presentation/SkeletonAnimatorUI.h"

engine::Routine DragonPetPreview::Loop() {
    co_await engine::Seconds(kFirstDelay);
    while (true) {
        StrikeThenIdle(skeletonAnimator.Get());
        StrikeThenIdle(skeletonAnimator1.Get());
        StrikeThenIdle(skeletonAnimator2.Get());
        co_await engine::Seconds(kPeriod);
    }
}

/*
 * Looks up a level's entry with a bounds check; the skeleton lookup builds on it, so a level out
 * of range and an unset reference both give null.
 */
#include "meta/MCSkin.h"

#include "engine/Node.h"
#include "presentation/SkeletonAnimator.h"

const AnimationData* MCSkin::GetAnimationData(int level) const {
    if (level < 0 || level >= LevelCount()) return nullptr;
    // Points into the vector, so it is valid only until the entries change.
    return &skeletonAnimator[static_cast<size_t>(level)];
}

SkeletonAnimator* MCSkin::GetSkeleton(int level) const {
    const AnimationData* data = GetAnimationData(level);
    return data ? data->skeletonAnimator.Get() : nullptr;
}

void MCSkin::HideAll() {
    for (const AnimationData& data : skeletonAnimator)
        if (SkeletonAnimator* animator = data.skeletonAnimator.Get()) animator->GetNode()->SetActive(false);
}

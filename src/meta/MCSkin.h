#pragma once
// The hero's looks of one skin, one entry per hero level (index = level). Instantiated under
// the hero from the skin record's template; the hero hides every entry, then shows its level's.

#include <vector>

#include "engine/Component.h"
#include "meta/AnimationData.h"

class MCSkin : public engine::Component {
public:
    std::vector<AnimationData> skeletonAnimator;

    // Null for a level outside the entries (a template with fewer levels than the hero has).
    SkeletonAnimator* GetSkeleton(int level) const;
    const AnimationData* GetAnimationData(int level) const;
    int LevelCount() const { return static_cast<int>(skeletonAnimator.size()); }
    // Deactivates the object of every entry's skeleton.
    void HideAll();
};

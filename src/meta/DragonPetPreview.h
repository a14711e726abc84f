#pragma once
// Three pet dragons striking in step every 2.5 s (idleTime is not read).

#include "meta/EnemyPreview.h"

class DragonPetPreview : public EnemyPreview {
public:
    engine::Ref<SkeletonAnimatorUI> skeletonAnimator1;
    engine::Ref<SkeletonAnimatorUI> skeletonAnimator2;

    static constexpr float kPeriod = 2.5f;

protected:
    engine::Routine Loop() override;
};

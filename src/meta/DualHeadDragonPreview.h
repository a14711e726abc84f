#pragma once
// Two strikes in a row (attackAnim, then attackAnim2), then idle; every 2.5 s.

#include "meta/EnemyPreview.h"

class DualHeadDragonPreview : public EnemyPreview {
public:
    ActionAnimation attackAnim2 = ActionAnimation::Attack2;

    static constexpr float kPeriod = 2.5f;

protected:
    engine::Routine Loop() override;
};

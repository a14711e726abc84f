#pragma once
// The butterfly dodges the hero's first visit to its floor (floor combat asks it to FlyAway and
// ends the exchange without a blow); on later visits it fights as any enemy.

#include "world/BossEntity.h"

class ButterFly : public BossEntity {
public:
    bool isFirstTimeAttack = false;

    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kHoverSeconds = 0.5f;
    static inline const engine::Vec3 kDodge{1.f, 1.f, 0.f};

    void CheckLevel() override;
    void SetLevel(int level) override;
    void FlyAway();
};

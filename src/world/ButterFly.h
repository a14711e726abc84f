#pragma once
// The butterfly's dodge of a visit: it rises off its floor, hovers and settles back
// (the battle's rules say which visit it dodges; on the others it fights as any enemy).

#include "world/BossEntity.h"

class ButterFly : public BossEntity {
public:
    // It has flown off once (shown in reports; the rules keep their own count).
    bool dodged = false;

    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kHoverSeconds = 0.5f;
    static inline const engine::Vec3 kDodge{1.f, 1.f, 0.f};

    void CheckLevel() override;
    void SetLevel(int level) override;
    void FlyAway();
    void Dodge() override;
};

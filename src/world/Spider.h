#pragma once
// The spider strikes the hero first, as soon as the hero lands on its floor: a web shoots out
// ("ShootsWebs"), and when that ends comes the ordinary strike.

#include "world/BossEntity.h"

class Spider : public BossEntity {
public:
    engine::Ref<SkeletonAnimator> web;  // the web overlay, hidden while idle

    static constexpr const char* kShootsWebs = "ShootsWebs";
    static constexpr const char* kWebAppear = "Appear";
    static constexpr const char* kWebDisappear = "Disappear";
    static constexpr float kWebHoldSeconds = 0.6f;
    static constexpr float kWebFadeSeconds = 0.2f;
    static constexpr float kShootSpeed = 2.f;

    void DoAttackAnim(Entity* enemy, int enemyStrength, bool autoAddStrength, Action callback) override;
    void CheckLevel() override;
    void SetLevel(int level) override;
};

#pragma once
// The vampire: when its turn's steps have it bite, it flies to the hero, bites one second after
// arriving, flies home and drinks the blood its steps say. What it has drunk (strengthFromBlood)
// is paid to the hero on top of the usual reward when it is killed.

#include "world/RangeEnemy.h"

class Vampire : public RangeEnemy {
public:
    int strengthFromBlood = 0;

    static constexpr float kFlySeconds = 0.2f;
    static constexpr float kBiteDelay = 1.f;
    static constexpr float kBiteSpeed = 2.f;
    static inline const engine::Vec3 kBiteOffset{1.5f, 0.f, 0.f};

    void Attack(Entity* enemy, Action callback, bool autoAddStrength) override;
    void ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) override;
};

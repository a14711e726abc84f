#pragma once
// The two-headed dragon: shoots twice per turn. The second head starts when the first head's
// attack animation ends, whether or not the first projectile has landed; each projectile deals
// what its step says (the dragon's strength at its impact), and the turn goes on after the
// second one.

#include <string>

#include "world/RangeEnemy.h"

class DualDragon : public RangeEnemy {
public:
    engine::Ref<engine::Node> launcherPosition2;
    ActionAnimation attack2Anim = ActionAnimation::Attack2;
    float delayWhenAttack2 = 0.2f;
    std::string arrowTemplate2 = "Projectile/Fire";

    void AttackPlayer(const ReactionSteps& steps, Action callback) override;
};

#pragma once
// The nine-tail absorbs the worth of every enemy that falls while it is awake: the blood flies
// into it, and a second later it gains that much and looks at its level again.

#include "world/BossEntity.h"

class NineTail : public BossEntity {
public:
    static constexpr float kAbsorbDelay = 1.f;

    void OnEnemyDie(Entity* entity, int strength) override;
    void SetLevel(int level) override;
};

#pragma once
// The bomber: any damage kills it, whatever the numbers, and its blast wounds the hero with the
// bomber's strength 0.2 s later, unless the star strike set it off. Whoever hit it hears back
// 0.3 s after the hit.

#include "world/Enemy.h"

class BomberMan : public Enemy {
public:
    engine::Ref<engine::ParticleSystem> bombPs;  // may be absent
    EntityType lastDameEntity = EntityType::NONE;

    static constexpr float kBlastDelay = 0.2f;
    static constexpr float kReportDelay = 0.3f;

    void ReceiveDamage(Entity* entity, Action callback) override;
    void ReceiveDamage(int damage, Action callback, EntityType enemyType) override;
    void Die() override;

private:
    void Explode(Action callback);
};

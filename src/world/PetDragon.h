#pragma once
// The pet dragon: an egg on a floor that hatches when the hero touches it, flies to the hero's
// pet anchor in 0.2 s of scaled time and rides there for the rest of the level. Its strength is
// always percentDamage percent of the hero's, and before every blow of the hero it spits a
// projectile that takes that much off the enemy.

#include <string>

#include "world/Enemy.h"
#include "world/OnceAction.h"

class Player;

class PetDragon : public BonusEntity {
public:
    PetDragon();

    int percentDamage = 10;
    engine::Ref<engine::Node> launcherPosition;
    std::string arrowTemplate = "Projectile/PetFire";
    float delayWhenAttack = 0.2f;
    engine::Vec3 dragonLocalPosition{0.05f, -0.3f, 0.f};
    bool complete = false;

    static constexpr float kHatchSpeed = 1.5f;
    static constexpr float kRideScale = 0.3f;
    static constexpr float kShrinkSeconds = 0.5f;
    static constexpr float kSettleSeconds = 0.3f;

    void SetFaction(Faction f) override;
    void Attack(Entity* enemy, Action callback, bool autoAddStrength) override;
    void Update() override;
    void Die() override;
    void OnDestroy() override;
    void AddStrengthByPlayer(Player* player);

    // percentDamage percent of a strength: the product in integers, the quotient truncated.
    static int ShareOf(int percentDamage, int strength);

private:
    OnceAction pendingAttack;
};

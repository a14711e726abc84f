#pragma once
// Base of every hostile occupant: announces its death, bleeds toward the hero, yields to an
// armoured hero by subtraction, gains strength silently and may act after the hero jumps back.

#include <vector>

#include "solver/BattleModel.h"
#include "world/Entity.h"

// One step of an enemy's reaction to the hero's jump back, as the battle's rules resolved the
// turn: what it is, whom it reaches and by how much. The kinds play the steps they are given;
// they decide none of them.
struct ReactionStep {
    solver::Beat beat = solver::Beat::BUFF;
    engine::Ref<Entity> target;  // null: the hero
    int amount = 0;
};
using ReactionSteps = std::vector<ReactionStep>;
// The amounts of the steps of one beat, in the order they land.
std::vector<int> AmountsOf(const ReactionSteps& steps, solver::Beat beat);

class Enemy : public Entity {
public:
    Enemy();

    bool changeDirection = false;

    void SetFaction(Faction f) override;
    void ReceiveDamage(Entity* attacker, Action callback) override;
    using Entity::ReceiveDamage;
    void Die() override;
    void AddStrength(long long str) override;
    // Plays this turn's reaction; `callback` runs once it has ended.
    virtual void ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback);

    // The plain death: no announcement and no blood.
    void DieWithOutBlood();

protected:
    // Shows looks[level] as this enemy's skeleton and hides the others (bosses and bees grow
    // with their worth). False, with an error, when there is no look for that level.
    bool ShowLevelLook(const std::vector<engine::Ref<SkeletonAnimator>>& looks, int level);
};

class EnemyShield : public Enemy {
public:
    engine::Ref<engine::TextLabel> shieldText;
    int shield = 0;
    engine::Ref<SkeletonAnimator> brokenArmorEffect;

    void OnAddedToFloor() override;
    void UpdateHpText() override;
    void ReceiveDamage(Entity* attacker, Action callback) override;
    using Enemy::ReceiveDamage;
    void ReceiveBlow(const ExchangePlan::Blow& blow, Action callback) override;
    void PlayBloodEffect(bool removeFromParent) override;
    void SetHPTextScale(float f) override;
    void OnDestroy() override;
    void PlayBrokeArmorEffect(Action callback);
};

class DualSwordEnemy : public Enemy {
public:
    ActionAnimation attack2 = ActionAnimation::Attack2;

    ActionAnimation GetAttackAnimName() override;
    void Attack(Entity* target, Action callback, bool autoAddStrength) override;

private:
    int attackAnimIndex = 0;
};

class Goblin : public Enemy {
public:
    void Die() override;
};

class WereWolf : public Enemy {
public:
    ActionAnimation attack2Anim = ActionAnimation::Attack2;
    ActionAnimation idle2Anim = ActionAnimation::Idle_LVL2;
    ActionAnimation die2Anim = ActionAnimation::Die_LVL2;
    float wolfScale = 1.35f;
    engine::Ref<engine::Node> skeletonRoot;  // the node that grows when it rises

    void Die() override;
    bool IsLv2() const { return isLv2; }

private:
    bool isLv2 = false;
};

// Items on the hero's tower (swords, armour) and base of the pet and the spell: collected by
// any strike, they fly into the hero in moveTime seconds.
class BonusEntity : public Entity {
public:
    void Start() override;
    void SetFaction(Faction f) override;
    void ReceiveDamage(Entity* attacker, Action callback) override;
    using Entity::ReceiveDamage;
    void Die() override;
    void Update() override;
    bool IsFlying() const { return startMove; }

protected:
    bool startMove = false;
    engine::Vec3 originPos;
    float timeCounter = 0.f;
    float moveTime = 0.2f;
};

class SpellStarStrike : public BonusEntity {
public:
    void SetFaction(Faction f) override;
    void ReceiveDamage(Entity* attacker, Action callback) override;
    using BonusEntity::ReceiveDamage;
};

#pragma once
// An enemy that shoots the hero after a jump back when its turn's steps have it shoot (not while
// it sleeps high in its tower), each shot taking what its step says. It never strikes back on its
// own floor, and blows against it subtract from its strength instead of comparing strengths.

#include <functional>
#include <string>

#include "world/Enemy.h"
#include "world/OnceAction.h"

class Player;

class RangeEnemy : public Enemy {
public:
    RangeEnemy();

    engine::Ref<engine::Node> launcherPosition;
    std::string arrowTemplate = "Projectile/Arrow";
    float delayWhenAttack = 0.2f;
    engine::Ref<engine::Node> sleepSprite;  // may be absent
    int sleepWhenHigherFloor = 4;
    bool isSleeping = false;

    bool IsSleeping() const { return isSleeping; }

    void Attack(Entity* enemy, Action callback, bool autoAddStrength) override;
    void OnAddedToFloor() override;
    void OnRemoveFloor() override;
    void ReceiveDamage(Entity* attacker, Action callback) override;
    using Enemy::ReceiveDamage;
    void ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) override;
    void OnDisable() override;
    void OnDestroy() override;

    // The melee attack of every entity (approach and strike).
    virtual void AttackNear(Entity* enemy, Action callback, bool autoAddStrength);
    // The shots at the hero its steps name (SHOT_LANDED, by their amounts); calls back once the
    // last projectile has landed, at once when there is none.
    virtual void AttackPlayer(const ReactionSteps& steps, Action callback);

protected:
    void CheckSleep();
    // Shoots one projectile of `templateName` from `launcher` after `delay` seconds; on impact
    // the hero loses `damage`, then `impact` runs.
    void ShootAtHero(const std::string& templateName, engine::Ref<engine::Node> launcher, float delay, int damage,
                     OnceAction impact);
    // Starts a reaction: the returned completion is the chain's to hold; the enemy only watches
    // it (a destroyed enemy fires it), so a chain cut short leaves nothing holding the turn.
    OnceAction BeginReaction(Action callback);
    // The melee visit of the fliers (bee, vampire): fly to the hero plus `offset` in 0.2 s; on
    // arrival run `onArrive` (which schedules its own blow) and play `attack` once at `speed`;
    // when that ends fly home in 0.2 s, run `atHome`, idle, and end the turn's reaction. The
    // caller visits only when its steps have a blow for the hero.
    void VisitHero(Action callback, engine::Vec3 offset, ActionAnimation attack, float speed,
                   std::function<void(RangeEnemy&, engine::Ref<Player>)> onArrive,
                   std::function<void(RangeEnemy&)> atHome);
    static constexpr float kVisitFlySeconds = 0.2f;

    OnceAction::Watch pendingReaction;
};

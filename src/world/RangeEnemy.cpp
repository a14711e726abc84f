/*
 * Runs a shooting enemy's part of the turn: it falls asleep or wakes by its floor index, and
 * answers the hero's jump back with a shot or, in derived classes, a visit. BeginReaction opens a
 * reaction, and its completion travels through the tweens, animation ends and projectile callbacks
 * until the chain ends or finds a participant gone. Those callbacks keep Refs and look the objects
 * up again at each step, since either side may be destroyed while a step is running.
 */
#include "world/RangeEnemy.h"

#include <algorithm>

#include "world/BattleContext.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "world/Arrow.h"
#include "world/Floor.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

RangeEnemy::RangeEnemy() {
    sleepWhenHigherFloor = 4;
    delayWhenAttack = 0.2f;
}

void RangeEnemy::Attack(Entity* /*enemy*/, Action callback, bool /*autoAddStrength*/) {
    if (callback) callback();
}

// The qualified call bypasses virtual dispatch. A plain Attack would reach the override, which in
// Vampire calls AttackNear again without end.
void RangeEnemy::AttackNear(Entity* enemy, Action callback, bool autoAddStrength) {
    Entity::Attack(enemy, std::move(callback), autoAddStrength);
}

void RangeEnemy::OnAddedToFloor() { CheckSleep(); }

void RangeEnemy::OnRemoveFloor() { CheckSleep(); }

// Without a floor the index is -1, which is awake under the default threshold. With that threshold
// of 4, index 3 is awake and index 4 asleep, so an enemy that drops from 4 to 3 wakes at the next
// call.
void RangeEnemy::CheckSleep() {
    Floor* floor = GetCurrentFloor();
    int index = floor ? floor->CurrentIndexInTower() : -1;
    isSleeping = index >= sleepWhenHigherFloor;
    if (auto* marker = sleepSprite.Get()) marker->SetActive(isSleeping);
}

void RangeEnemy::ReceiveDamage(Entity* attacker, Action callback) {
    if (!attacker) {
        if (callback) callback();
        return;
    }
    Entity::ReceiveDamage(attacker->strength, std::move(callback), entityType);
}

void RangeEnemy::ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) {
    AttackPlayer(steps, std::move(callback));
}

OnceAction RangeEnemy::BeginReaction(Action callback) {
    pendingReaction();  // a reaction still open from before ends now, never twice
    OnceAction done(std::move(callback));
    pendingReaction = done.Watched();
    return done;
}

void RangeEnemy::VisitHero(Action callback, Vec3 offset, ActionAnimation attack, float speed,
                           std::function<void(RangeEnemy&, Ref<Player>)> onArrive,
                           std::function<void(RangeEnemy&)> atHome) {
    Player* hero = BattleContext::CurrentHero();
    if (!hero) {
        if (callback) callback();
        return;
    }
    OnceAction done = BeginReaction(std::move(callback));
    Ref<RangeEnemy> self(this);
    Ref<Player> heroRef(hero);
    // Read before the first tween moves the node, because flyHome has to return to this spot.
    Vec3 home = Position();
    auto flyHome = [self, home, done, atHome] {
        RangeEnemy* e = self.Get();
        if (!e) {
            done();
            return;
        }
        Tween::Move(e->GetNode(), home, kVisitFlySeconds).OnComplete([self, done, atHome] {
            if (RangeEnemy* back = self.Get()) {
                if (atHome) atHome(*back);
                back->PlayAnim(back->idleAnim, nullptr, true, 1.f);
            }
            done();
        });
    };
    Tween::Move(GetNode(), hero->Position() + offset, kVisitFlySeconds)
        .OnComplete([self, heroRef, flyHome, done, attack, speed, onArrive] {
            RangeEnemy* e = self.Get();
            if (!e) {
                done();
                return;
            }
            if (onArrive) onArrive(*e, heroRef);
            // The end of the attack starts the flight home. When PlayAnim returns false the flight
            // starts directly, so the turn does not wait on an animation end.
            if (!e->PlayAnim(attack, flyHome, false, speed)) flyHome();
        });
}

// A destroyed enemy ends its reaction as soon as it is marked: its own tweens and projectiles,
// which hold the reaction, are dropped before OnDestroy comes.
void RangeEnemy::OnDisable() {
    // An enemy that is only being hidden keeps its reaction open.
    if (IsDestroying()) pendingReaction();
}

void RangeEnemy::OnDestroy() {
    Enemy::OnDestroy();
    pendingReaction();
}

void RangeEnemy::ShootAtHero(const std::string& templateName, Ref<engine::Node> launcher, float delay, int damage,
                             OnceAction impact) {
    Ref<RangeEnemy> self(this);
    Tween::DelayedCall(delay, [self, templateName, launcher, damage, impact] {
        RangeEnemy* s = self.Get();
        // Looked up when the delay ends, so the shot goes to whoever is the hero then. Each early
        // exit from here on still runs impact, which the turn is waiting for.
        Player* hero = BattleContext::CurrentHero();
        if (!s || !hero) {
            impact();
            return;
        }
        Arrow* arrow = Arrow::Launch(templateName, s->GetNode(), launcher.Get());
        if (!arrow) {
            impact();
            return;
        }
        Ref<Player> heroRef(hero);
        arrow->FlyTo(hero, [self, heroRef, damage, impact] {
            RangeEnemy* shooter = self.Get();
            Player* h = heroRef.Get();
            if (!shooter || !h) {
                impact();
                return;
            }
            h->ReceiveDamage(damage, [self, heroRef, impact] {
                RangeEnemy* sh = self.Get();
                Player* hh = heroRef.Get();
                // A kill passes the hero's remaining strength, never a loss: a shooter does
                // not weaken by killing.
                if (sh && hh && !hh->IsAlive) sh->AddStrength(std::max(hh->strength, 0));
                // Comes after the strength gain, so whatever follows sees the new value: a dead
                // hero left with 7 adds 7, one left with -2 adds 0.
                impact();
            }, shooter->entityType);
        });
    });
}

void RangeEnemy::AttackPlayer(const ReactionSteps& steps, Action callback) {
    const std::vector<int> shots = AmountsOf(steps, solver::Beat::SHOT_LANDED);
    if (shots.empty()) {
        if (callback) callback();
        return;
    }
    OnceAction done = BeginReaction(std::move(callback));
    Ref<RangeEnemy> self(this);
    PlayAnim(GetAttackAnimName(), [self] {
        if (auto* s = self.Get()) s->PlayAnim(s->idleAnim, nullptr, true, 1.f);
    }, false, 1.f);
    // The delay counts from the start of the animation, not its end. Only the shot carries the
    // completion; the animation's callback just returns the enemy to idle.
    ShootAtHero(arrowTemplate, launcherPosition, delayWhenAttack, shots.front(), done);
}

/*
 * Takes the pet from egg to companion and lets it shoot for the hero. Die is the hatching: its
 * animation ends by setting startMove, Update then carries the pet to the hero's anchor, attaches
 * it and sets its strength. Attack launches a projectile and reports back through pendingAttack,
 * which the tween, the hit and OnDestroy share so that the caller is not left waiting.
 */
#include "world/PetDragon.h"

#include <algorithm>
#include <cmath>

#include "world/BattleContext.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/render/TextLabel.h"
#include "presentation/SkeletonAnimator.h"
#include "world/Arrow.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

PetDragon::PetDragon() {
    attackRange = 0.7f;
    IsAlive = true;
    attackAnim = ActionAnimation::Attack;
    idleAnim = ActionAnimation::Idle;
    dieAnim = ActionAnimation::Die;
    moveTime = 0.2f;
}

// Multiplies in 64 bits, so a large strength cannot overflow the product, and rounds toward zero:
// 10 percent of 259 is 25, and of -259 is -25.
int PetDragon::ShareOf(int percent, int strength) {
    long long product = static_cast<long long>(percent) * strength;
    return static_cast<int>(std::trunc(double(product) / 100.0));
}

void PetDragon::SetFaction(Faction) { faction = Faction::PET; }

void PetDragon::Die() {
    originPos = Position();
    Ref<PetDragon> self(this);
    auto hatched = [self] {
        PetDragon* pet = self.Get();
        if (!pet) return;
        pet->startMove = true;
        pet->PlayAnim(pet->idleAnim, nullptr, true, 1.f);
        if (SkeletonAnimator* body = pet->skeletonAnimator.Get()) {
            Tween::Scale(body->GetNode(), kRideScale, kShrinkSeconds);
            Tween::LocalMove(body->GetNode(), pet->dragonLocalPosition, kSettleSeconds);
        }
    };
    if (auto* label = strengthText.Get()) label->GetNode()->SetActive(false);
    bool playing = PlayAnim(ActionAnimation::Egg_Appear, hatched, false, kHatchSpeed);
    IsAlive = false;
    InvokeOnDie();
    // Without a running animation the callback would never come and the pet would stay an egg, so
    // it is called directly.
    if (!playing) hatched();
}

void PetDragon::Update() {
    if (!startMove || complete) return;
    Player* hero = BattleContext::CurrentHero();
    engine::Node* anchor = hero ? hero->petPosition.Get() : nullptr;
    if (!anchor) return;
    timeCounter += engine::Time::deltaTime;
    float t = std::clamp(timeCounter / moveTime, 0.f, 1.f);
    Vec3 target = anchor->Position();
    // The anchor is read anew each frame, so the pet lands on a hero who moves. With moveTime 0.2,
    // after 0.05 seconds it has covered a quarter of the way.
    GetNode()->SetPosition(originPos + (target - originPos) * t);
    if (timeCounter < moveTime) return;
    if (SkeletonAnimator* body = skeletonAnimator.Get()) body->FlipForward();
    GetNode()->SetParent(anchor, true);
    strength = ShareOf(percentDamage, hero->strength);
    if (auto* label = strengthText.Get()) label->GetNode()->SetActive(true);
    UpdateHpText();
    complete = true;
    startMove = false;
}

void PetDragon::AddStrengthByPlayer(Player* player) {
    if (!player) return;
    // Adds only the difference to the new share: a pet of 25 whose hero rises to 300 gains 5. The
    // difference is negative when the share shrinks.
    AddStrength(static_cast<long long>(ShareOf(percentDamage, player->strength)) - strength);
}

void PetDragon::Attack(Entity* enemy, Action callback, bool /*autoAddStrength*/) {
    if (!enemy) {
        if (callback) callback();
        return;
    }
    int damage = strength;
    IsAlive = true;
    // Completes an earlier attack that is still pending before its callback is replaced.
    pendingAttack();
    pendingAttack = OnceAction(std::move(callback));
    OnceAction done = pendingAttack;
    Ref<PetDragon> self(this);
    Ref<Entity> target(enemy);
    PlayAnim(ActionAnimation::Attack, [self] {
        if (auto* p = self.Get()) p->PlayAnim(ActionAnimation::Idle, nullptr, true, 1.f);
    }, false, 1.f);
    // Damage was fixed when the attack began; pet and target are looked up again, and if either is
    // gone or no arrow launches, the attack simply completes.
    Tween::DelayedCall(delayWhenAttack, [self, target, damage, done] {
        PetDragon* pet = self.Get();
        Entity* e = target.Get();
        Arrow* arrow = pet && e ? Arrow::Launch(pet->arrowTemplate, pet->GetNode(), pet->launcherPosition.Get()) : nullptr;
        if (!arrow) {
            done();
            return;
        }
        EntityType kind = pet->entityType;
        arrow->FlyTo(e, [target, damage, kind, done] {
            Entity* hit = target.Get();
            if (!hit) {
                done();
                return;
            }
            hit->ReceiveDamage(damage, [done] { done(); }, kind);
        });
    });
}

void PetDragon::OnDestroy() {
    BonusEntity::OnDestroy();
    // The tween may never finish once the pet is gone, so the waiting caller is released here.
    pendingAttack();
}

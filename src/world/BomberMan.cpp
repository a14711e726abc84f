/*
 * Turns both forms of damage into one explosion: each records who struck, then Explode runs Die
 * and schedules the report to the striker. The type must be recorded before Explode, because Die
 * reads it to decide whether the blast reaches the hero.
 */
#include "world/BomberMan.h"

#include "world/BattleContext.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/render/ParticleSystem.h"
#include "presentation/SoundController.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;

void BomberMan::ReceiveDamage(Entity* entity, Action callback) {
    lastDameEntity = entity ? entity->entityType : EntityType::NONE;
    Explode(std::move(callback));
}

void BomberMan::ReceiveDamage(int /*damage*/, Action callback, EntityType enemyType) {
    lastDameEntity = enemyType;
    Explode(std::move(callback));
}

void BomberMan::Explode(Action callback) {
    Die();
    // The report is sent even when Die returned early on a wreck, so the striker's turn never
    // hangs. Being later than the blast, it finds the hero already wounded.
    if (callback) Tween::DelayedCall(kReportDelay, std::move(callback));
}

void BomberMan::Die() {
    // A bomber explodes once: a second hit on the wreck wounds nobody again.
    if (!IsAlive) return;
    DieWithOutBlood();
    if (engine::ParticleSystem* ps = bombPs.Get()) {
        engine::Node* fx = ps->GetNode();
        fx->SetParent(nullptr, true);
        fx->SetActive(true);
        ps->destroyWhenDone = true;  // outlives the level's tweens, which a level load kills
        ps->Play();
    }
    if (auto* sound = SoundController::Instance()) sound->PlayBombExplode();
    if (lastDameEntity == EntityType::SPELL_STAR_STRIKE) return;
    Ref<BomberMan> self(this);
    Tween::DelayedCall(kBlastDelay, [self] {
        // The bomber is the attacker in this blow, so if its object is gone by now the hero is not
        // hurt.
        BomberMan* bomber = self.Get();
        Player* hero = BattleContext::CurrentHero();
        if (bomber && hero) hero->ReceiveDamage(bomber, nullptr);
    });
}

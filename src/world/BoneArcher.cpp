/*
 * Extends the ordinary enemy death with a delayed routine that hands the archer's worth to enemies
 * near it on the floor.
 */
#include "world/BoneArcher.h"

#include "presentation/PriestBuffEffectController.h"
#include "world/Floor.h"

void BoneArcher::Die() {
    Enemy::Die();
    // Stopping an earlier routine keeps a repeated Die from paying the legacy twice.
    if (buffRoutine) StopRoutine(buffRoutine);
    buffRoutine = {};
    if (IsActiveAndEnabled()) buffRoutine = StartRoutine(Legacy(originStrength));
}

engine::Routine BoneArcher::Legacy(int amount) {
    co_await engine::Seconds(kFirstWait);
    co_await engine::Seconds(kSecondWait);
    buffRoutine = {};
    Floor* floor = GetCurrentFloor();
    if (!floor) co_return;
    // The archer has left the occupant list, so its neighbour is the floor's first occupant.
    for (Entity* heir : floor->GetNearEntity(this)) {
        // Only enemies inherit; the hero or a bonus item on the floor gains nothing.
        if (heir == this || heir->GetFaction() != Faction::ENEMY) continue;
        heir->AddStrength(amount);
        if (auto* buffs = PriestBuffEffectController::Instance())
            if (auto* enemy = dynamic_cast<Enemy*>(heir)) buffs->AddEffect(enemy->GetNode());
    }
}

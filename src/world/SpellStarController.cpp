/*
 * Drops a pooled star on each target floor and adds up what the stars kill. Spawn picks and counts
 * the floors, SpawnStarToFloor sends out a star, and the closure run on landing deals the damage
 * and then reports to Spawn's counter. When counter reaches totalStar, Finish passes the sum to
 * the stored callback.
 */
#include "world/SpellStarController.h"

#include "world/BattleContext.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "world/Floor.h"
#include "world/StarStrikeObject.h"
#include "world/Tower.h"

using engine::Ref;

std::vector<Entity*> SpellStarController::Clone(const std::vector<Entity*>& source) { return source; }

StarStrikeObject* SpellStarController::TakeStar() {
    // StartMove activates a star at once, so the next floor of the same strike is given a
    // different one.
    for (auto& ref : pool)
        if (StarStrikeObject* star = ref.Get(); star && star->IsAvailable()) return star;
    auto* star = engine::Prefabs::InstantiateWith<StarStrikeObject>(starTemplate, GetNode(), "StarStrikeObject");
    if (!star) return nullptr;
    star->GetNode()->SetActive(false);
    pool.push_back(star);
    return star;
}

void SpellStarController::Finish(int power) {
    // Calls a local copy, so the callback may start another strike and overwrite onCompleteAll
    // while it runs. Power 10 with kills of origin strength 3 and 5 reports 18.
    if (auto done = onCompleteAll) done(AddClamped(power, currentAddPowerToMC));
}

void SpellStarController::Spawn(int power, std::function<void(int total)> callback) {
    onCompleteAll = std::move(callback);
    currentPower = power;
    currentAddPowerToMC = 0;
    BattleContext* gc = BattleContext::Current();
    Tower* tower = gc ? gc->FirstEnemyTower() : nullptr;
    if (!tower) {
        Finish(power);
        return;
    }
    totalStar = 0;
    counter = 0;
    Ref<SpellStarController> self(this);
    std::vector<Floor*> targets;
    for (auto& ref : tower->floors) {
        Floor* floor = ref.Get();
        if (!floor) continue;
        for (Entity* e : floor->Enemies())
            if (e->GetFaction() == Faction::ENEMY && e->IsAlive) {
                targets.push_back(floor);
                break;
            }
    }
    // Every star is counted before the first can land, so a star that reports at once cannot
    // end the strike early.
    totalStar = int(targets.size());
    for (Floor* floor : targets)
        SpawnStarToFloor(floor, [self, power] {
            SpellStarController* c = self.Get();
            if (!c) return;
            if (++c->counter == c->totalStar) c->Finish(power);
        });
    if (totalStar == 0) Finish(power);
}

void SpellStarController::SpawnStarToFloor(Floor* floor, Action callback) {
    StarStrikeObject* star = floor ? TakeStar() : nullptr;
    Ref<SpellStarController> self(this);
    Ref<Floor> floorRef(floor);
    auto land = [self, floorRef, callback] {
        SpellStarController* c = self.Get();
        Floor* f = floorRef.Get();
        if (c && f) {
            // Walks a copy, so a hit that changes the floor's list cannot upset this loop.
            for (Entity* e : Clone(f->Enemies())) {
                if (e->GetFaction() != Faction::ENEMY) continue;
                Ref<Entity> hit(e);
                e->ReceiveDamage(c->currentPower, [self, hit] {
                    SpellStarController* ctrl = self.Get();
                    // A killed enemy may already be under destruction here, yet its strength must
                    // still be read.
                    Entity* victim = hit.GetEvenIfDestroying();
                    if (ctrl && victim && !victim->IsAlive) ctrl->currentAddPowerToMC = AddClamped(ctrl->currentAddPowerToMC, victim->originStrength);
                }, EntityType::SPELL_STAR_STRIKE);
            }
        }
        if (callback) callback();
    };
    // With no star to wait for, the blow falls at once, so the floor is still counted and the
    // strike can end.
    if (!star) {
        land();
        return;
    }
    engine::Vec3 at = floor->GetNode()->Position();
    star->StartMove(at + kStartOffset, at + kImpactOffset, land);
}

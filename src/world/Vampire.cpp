/*
 * Adds a biting visit to the shooter: the jump back's steps give the bite and the blood, and
 * VisitHero carries out the flight and closes the reaction. Blood is credited only on reaching
 * home, so a vampire destroyed on the way gains nothing.
 */
#include "world/Vampire.h"

#include "world/BattleContext.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

// Restores the melee strike that RangeEnemy::Attack leaves out.
void Vampire::Attack(Entity* enemy, Action callback, bool autoAddStrength) {
    AttackNear(enemy, std::move(callback), autoAddStrength);
}

void Vampire::ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) {
    const std::vector<int> bites = AmountsOf(steps, solver::Beat::BITE);
    const std::vector<int> drunk = AmountsOf(steps, solver::Beat::BLOOD);
    if (bites.empty()) {
        if (callback) callback();
        return;
    }
    VisitHero(std::move(callback), kBiteOffset, ActionAnimation::Attack2, kBiteSpeed,
              [bite = bites.front()](RangeEnemy& self, Ref<Player> heroRef) {
                  // The bite lands a second after arrival, whether or not the vampire is home by
                  // then.
                  Ref<RangeEnemy> biter(&self);
                  // Holds only Refs, so it does not keep the reaction open, and the bite is
                  // dropped if either side is gone.
                  Tween::DelayedCall(kBiteDelay, [biter, heroRef, bite] {
                      RangeEnemy* v = biter.Get();
                      Player* h = heroRef.Get();
                      if (v && h) h->ReceiveDamage(bite, nullptr, v->entityType);
                  });
              },
              [drunk](RangeEnemy& self) {
                  // The cast holds because VisitHero hands back the very enemy it was called on.
                  // Blood of 3 and 4 adds 7 to both totals, barring the clamp.
                  auto& v = static_cast<Vampire&>(self);
                  for (int blood : drunk) {
                      v.strengthFromBlood = AddClamped(v.strengthFromBlood, blood);
                      v.AddStrength(blood);
                  }
              });
}

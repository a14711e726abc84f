#include "world/Vampire.h"

#include "world/BattleContext.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

void Vampire::Attack(Entity* enemy, Action callback, bool autoAddStrength) {
    AttackNear(enemy, std::move(callback), autoAddStrength);
}

void Vampire::ActionAfterMCJumpBack(Action callback) {
    VisitHero(std::move(callback), kBiteOffset, ActionAnimation::Attack2, kBiteSpeed,
              [](RangeEnemy& self, Ref<Player> heroRef) {
                  // A rule of this game: the bite lands a second after arrival, whether or not the
                  // vampire is home by then, and takes the strength it had on arrival. Nothing
                  // gained in that second sharpens it: neither the blood it drinks at home nor a
                  // priest's buff that lands meanwhile.
                  int bite = self.strength;
                  Ref<RangeEnemy> biter(&self);
                  Tween::DelayedCall(kBiteDelay, [biter, heroRef, bite] {
                      RangeEnemy* v = biter.Get();
                      Player* h = heroRef.Get();
                      if (v && h) h->ReceiveDamage(bite, nullptr, v->entityType);
                  });
              },
              [](RangeEnemy& self) {
                  auto& v = static_cast<Vampire&>(self);
                  int blood = v.strength;
                  v.strengthFromBlood = AddClamped(v.strengthFromBlood, blood);
                  v.AddStrength(blood);
              });
}

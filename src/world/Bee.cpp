/*
 * Drives a shooter whose look and attack animation follow its originStrength, and who stings the
 * hero during the enemies' turn. Start picks the look through CheckLevel and SetLevel. On its turn
 * the steps are searched for a sting: with none the callback runs at once, otherwise VisitHero
 * flies the bee over and takes the callback with it.
 */
#include "world/Bee.h"

#include "world/BattleContext.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "world/EffectControl.h"
#include "presentation/SkeletonAnimator.h"
#include "world/BossEntity.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

void Bee::Start() {
    RangeEnemy::Start();
    CheckLevel();
}

void Bee::CheckLevel() {
    int level = BossEntity::SmallLevelFor(originStrength);
    if (level == currentLevel) return;
    currentLevel = level;
    SetLevel(level);
}

void Bee::SetLevel(int level) {
    if (!ShowLevelLook(levelSkeletons, level)) return;
    static constexpr ActionAnimation kAttacks[] = {ActionAnimation::Attack_1, ActionAnimation::Attack_2,
                                                   ActionAnimation::Attack_3};
    // A level past the three animations uses the first one.
    attackAnim = kAttacks[level < 3 ? level : 0];
}

void Bee::Attack(Entity* enemy, Action callback, bool autoAddStrength) {
    AttackNear(enemy, std::move(callback), autoAddStrength);
}

void Bee::ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) {
    // Only the first STING amount is used.
    const std::vector<int> stings = AmountsOf(steps, solver::Beat::STING);
    if (stings.empty()) {
        if (callback) callback();
        return;
    }
    // The sting lands a second after arrival, whether or not the bee is home by then.
    VisitHero(std::move(callback), kStingOffset, GetAttackAnimName(), kStingSpeed,
              [sting = stings.front()](RangeEnemy& self, Ref<Player> heroRef) {
                  Ref<Bee> bee(static_cast<Bee*>(&self));
                  // Either side may be destroyed during the delay, so both are held as Refs and
                  // looked up again when the sting lands. The poison is recorded before the damage
                  // is dealt.
                  Tween::DelayedCall(kStingDelay, [bee, heroRef, sting] {
                      Bee* stinger = bee.Get();
                      Player* h = heroRef.Get();
                      if (!stinger || !h) return;
                      EffectControl* effects = h->GetComponent<EffectControl>();
                      if (!effects) effects = h->GetNode()->AddComponent<EffectControl>();
                      effects->AddEffect(EffectData(stinger, Effect::BEE));
                      h->ReceiveDamage(sting, nullptr, stinger->entityType);
                  });
              },
              nullptr);
}

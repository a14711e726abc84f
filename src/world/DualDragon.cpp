/*
 * Chains two shots into one turn, with the caller's callback tied only to the second.
 */
#include "world/DualDragon.h"

#include "presentation/SkeletonAnimator.h"

using engine::Ref;

void DualDragon::AttackPlayer(Action callback) {
    if (isSleeping) {
        if (callback) callback();
        return;
    }
    OnceAction done = BeginReaction(std::move(callback));
    Ref<DualDragon> self(this);
    // If the dragon is destroyed between the heads, done is called here so that the turn still
    // goes on.
    auto secondHead = [self, done] {
        DualDragon* s = self.Get();
        if (!s) {
            done();
            return;
        }
        s->PlayAnim(s->attack2Anim, [self] {
            if (auto* d = self.Get()) d->PlayAnim(d->idleAnim, nullptr, true, 1.f);
        }, false, 1.f);
        s->ShootAtHero(s->arrowTemplate2, s->launcherPosition2, s->delayWhenAttack2, -1, done);
    };
    // When the first animation cannot play, its end will not come, so the second head is started
    // directly.
    if (!PlayAnim(GetAttackAnimName(), secondHead, false, 1.f)) secondHead();
    // The first impact ends nothing; only the second head's impact calls back.
    ShootAtHero(arrowTemplate, launcherPosition, delayWhenAttack, -1, OnceAction([] {}));
}

/*
 * Plays a turn of two shots, the second chained to the end of the first attack animation, with the
 * turn's callback tied to the second impact alone.
 */
#include "world/DualDragon.h"

#include "presentation/SkeletonAnimator.h"

using engine::Ref;

void DualDragon::AttackPlayer(const ReactionSteps& steps, Action callback) {
    const std::vector<int> shots = AmountsOf(steps, solver::Beat::SHOT_LANDED);
    if (shots.size() < 2) {
        if (callback) callback();
        return;
    }
    OnceAction done = BeginReaction(std::move(callback));
    Ref<DualDragon> self(this);
    auto secondHead = [self, done, second = shots[1]] {
        DualDragon* s = self.Get();
        // If the dragon is gone before its second shot, the turn must still go on.
        if (!s) {
            done();
            return;
        }
        s->PlayAnim(s->attack2Anim, [self] {
            if (auto* d = self.Get()) d->PlayAnim(d->idleAnim, nullptr, true, 1.f);
        }, false, 1.f);
        s->ShootAtHero(s->arrowTemplate2, s->launcherPosition2, s->delayWhenAttack2, second, done);
    };
    // Without a playable first animation nothing would start the second head, so it starts
    // directly.
    if (!PlayAnim(GetAttackAnimName(), secondHead, false, 1.f)) secondHead();
    // The first impact ends nothing; only the second head's impact calls back.
    ShootAtHero(arrowTemplate, launcherPosition, delayWhenAttack, shots[0], OnceAction([] {}));
}

#include "world/Priest.h"

#include "presentation/PriestBuffEffectController.h"

using engine::Ref;

void Priest::Attack(Entity* /*enemy*/, Action callback, bool /*autoAddStrength*/) {
    if (callback) callback();
}

void Priest::ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) {
    // A routine still running is replaced; its turn is told it ended, so no turn waits forever.
    if (buffRoutine) StopRoutine(buffRoutine);
    buffRoutine = {};
    pendingReaction();
    pendingReaction = OnceAction(std::move(callback));
    if (!IsActiveAndEnabled()) {
        pendingReaction();
        return;
    }
    buffRoutine = StartRoutine(Buff(steps, pendingReaction));
}

engine::Routine Priest::Buff(ReactionSteps buffs, OnceAction done) {
    co_await engine::Seconds(kNoteWait);
    Ref<Priest> self(this);
    PlayAnim(attackAnim, [self] {
        if (auto* p = self.Get()) p->PlayAnim(p->idleAnim, nullptr, true, 1.f);
    }, false, 1.f);
    co_await engine::Seconds(kBuffWait);
    for (const ReactionStep& buff : buffs) {
        Entity* near = buff.target.Get();
        if (buff.beat != solver::Beat::BUFF || !near) continue;
        near->AddStrength(buff.amount);
        if (auto* effects = PriestBuffEffectController::Instance())
            if (auto* enemy = dynamic_cast<Enemy*>(near)) effects->AddEffect(enemy->GetNode());
    }
    buffRoutine = {};
    done();
}

// A stopped routine never reaches its end: the turn is released here.
void Priest::OnDisable() {
    if (buffRoutine) StopRoutine(buffRoutine);
    buffRoutine = {};
    pendingReaction();
}

void Priest::OnDestroy() {
    Enemy::OnDestroy();
    pendingReaction();
}

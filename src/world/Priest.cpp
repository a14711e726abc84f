#include "world/Priest.h"

#include "presentation/PriestBuffEffectController.h"
#include "world/Floor.h"

using engine::Ref;

void Priest::Attack(Entity* /*enemy*/, Action callback, bool /*autoAddStrength*/) {
    if (callback) callback();
}

void Priest::ActionAfterMCJumpBack(Action callback) {
    // A routine still running is replaced; its turn is told it ended, so no turn waits forever.
    if (buffRoutine) StopRoutine(buffRoutine);
    buffRoutine = {};
    pendingReaction();
    pendingReaction = OnceAction(std::move(callback));
    if (!IsActiveAndEnabled()) {
        pendingReaction();
        return;
    }
    buffRoutine = StartRoutine(Buff(strength, pendingReaction));
}

engine::Routine Priest::Buff(int amount, OnceAction done) {
    co_await engine::Seconds(kNoteWait);
    Ref<Priest> self(this);
    PlayAnim(attackAnim, [self] {
        if (auto* p = self.Get()) p->PlayAnim(p->idleAnim, nullptr, true, 1.f);
    }, false, 1.f);
    co_await engine::Seconds(kBuffWait);
    if (Floor* floor = GetCurrentFloor()) {
        for (Entity* near : floor->GetNearEntity(this)) {
            if (near == this || near->GetFaction() != Faction::ENEMY) continue;
            near->AddStrength(amount);
            if (auto* buffs = PriestBuffEffectController::Instance())
                if (auto* enemy = dynamic_cast<Enemy*>(near)) buffs->AddEffect(enemy->GetNode());
        }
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

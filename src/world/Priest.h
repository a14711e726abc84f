#pragma once
// The priest: never fights back and never sleeps. After every jump back it raises its staff, and
// half a second later the neighbours its buff steps name gain what they say.

#include "world/Enemy.h"
#include "world/OnceAction.h"

class Priest : public Enemy {
public:
    engine::RoutineHandle buffRoutine;

    static constexpr float kNoteWait = 0.3f;
    static constexpr float kBuffWait = 0.2f;

    void Attack(Entity* enemy, Action callback, bool autoAddStrength) override;
    void ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Buff(ReactionSteps buffs, OnceAction done);
    OnceAction pendingReaction;
};

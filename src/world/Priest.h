#pragma once
// The priest: never fights back and never sleeps. After every jump back it notes its strength,
// and half a second later its neighbours on the floor gain that much.

#include "world/Enemy.h"
#include "world/OnceAction.h"

class Priest : public Enemy {
public:
    engine::RoutineHandle buffRoutine;

    static constexpr float kNoteWait = 0.3f;
    static constexpr float kBuffWait = 0.2f;

    void Attack(Entity* enemy, Action callback, bool autoAddStrength) override;
    void ActionAfterMCJumpBack(Action callback) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Buff(int amount, OnceAction done);
    OnceAction pendingReaction;
};

#pragma once
// The bone archer: shoots like any archer and, half a second after its death, passes its worth
// on to the occupant that now stands first on its floor. The legacy belongs to the archer: once
// its object is destroyed, nothing is passed on.

#include "world/RangeEnemy.h"

class BoneArcher : public RangeEnemy {
public:
    engine::RoutineHandle buffRoutine;

    static constexpr float kFirstWait = 0.3f;
    static constexpr float kSecondWait = 0.2f;

    void Die() override;

private:
    engine::Routine Legacy(int amount);
};

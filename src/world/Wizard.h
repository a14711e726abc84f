#pragma once
// The wizard: a shooter whose projectile is a spell bolt; it behaves exactly as RangeEnemy.

#include "world/RangeEnemy.h"

class Wizard : public RangeEnemy {
public:
    Wizard();
};

#pragma once
// The dragon: a shooter that spits fire; it behaves exactly as RangeEnemy.

#include "world/RangeEnemy.h"

class Dragon : public RangeEnemy {
public:
    Dragon();
};

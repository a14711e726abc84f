#pragma once
// The bone warrior a lich king raises. It dies without the death announcement and without
// blood, so a fallen bone feeds no nine-tail and raises no new bone.

#include "world/Enemy.h"

class LichKingBone : public Enemy {
public:
    void Die() override;
};

#pragma once
// The lich king raises a bone warrior in the place of every enemy that falls while it is
// awake. With several lich kings only the awake one of greatest worth raises. The bone stays
// hidden until the lich king's attack animation ends.

#include <array>
#include <string>
#include <vector>

#include "level/LevelData.h"
#include "world/BossEntity.h"

class LichKing : public BossEntity {
public:
    LichKing();

    std::array<std::string, 2> ignoreSpawnBoneEnemy;

    void OnEnemyDie(Entity* entity, int strength) override;
    void SetLevel(int level) override;

    // The kind and strength of the bone raised at a level.
    static EntityData BoneFor(int level);
    // The awake lich king that raises the bone for a death; null when every one sleeps.
    static LichKing* ActingLichKing();

private:
    void RevealBones();
    // Bones raised and not shown yet. A raise restarts the attack animation and so replaces
    // the pending completion of the one before; the last completion shows them all.
    std::vector<engine::Ref<Entity>> hiddenBones;
};

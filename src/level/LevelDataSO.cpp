/*
 * Appends one single-occupant floor per entity type after any floors already there, so a second
 * call adds another full set.
 */
#include "level/LevelDataSO.h"

void LevelDataSO::CreateTestData() {
    if (levelData.enemyTowerDatas.empty()) levelData.enemyTowerDatas.emplace_back();
    auto& floors = levelData.enemyTowerDatas.front().floorDatas;
    for (size_t i = 0; i < kEntityTypeCount; ++i) {
        FloorData floor;
        floor.enemyDatas.emplace_back(static_cast<EntityType>(i), 1);
        floors.push_back(std::move(floor));
    }
}

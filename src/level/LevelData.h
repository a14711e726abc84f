#pragma once
// The plain records of one level, as the level sheet describes it. They carry no behaviour
// and are never changed once parsed; the running game only reads them.
//
// Index conventions:
//   - player-tower indices (startIndex, floorIndex) count from the bottom floor, index 0;
//   - EnemyTowerData::floorDatas is listed TOP floor first (its last element is the bottom);
//   - a floor's enemyDatas are in fight order (element 0 is met first);
//   - enemyTowerDatas are ordered from the nearest to the player outwards.

#include <string>
#include <utility>
#include <vector>

#include "level/EntityType.h"

struct EntityData {
    EntityType type = EntityType::NONE;
    int strength = 0;
    // Extra data for the kinds that read it (a goblin's replacement, "SWORD_2+40"); empty when absent.
    std::string extendData;

    EntityData() = default;
    EntityData(EntityType type_, int strength_, std::string extendData_ = {})
        : type(type_), strength(strength_), extendData(std::move(extendData_)) {}
    bool operator==(const EntityData&) const = default;
};

// An item placed on the player's tower at the start (a type whose name holds BONUS, PET or SPELL).
struct MyTowerBonusData {
    int floorIndex = 0;
    EntityData bonusData;
    bool operator==(const MyTowerBonusData&) const = default;
};

struct FloorData {
    std::vector<EntityData> enemyDatas;
    bool operator==(const FloorData&) const = default;
};

struct EnemyTowerData {
    std::vector<FloorData> floorDatas;  // top floor first
    bool operator==(const EnemyTowerData&) const = default;
};

struct MyTowerData {
    int floorCount = 0;
    int startIndex = 0;
    int strength = 100;
    // When false, bonusData is ignored.
    bool HasBonus = false;
    std::vector<MyTowerBonusData> bonusData;
    bool operator==(const MyTowerData&) const = default;
};

struct LevelData {
    MyTowerData myTowerData;
    std::vector<EnemyTowerData> enemyTowerDatas;
    bool operator==(const LevelData&) const = default;
};

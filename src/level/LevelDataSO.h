#pragma once
// Hand-made level assets: one level (the tutorial is read from one) and a list of them.

#include <vector>

#include "level/LevelData.h"

class LevelDataSO {
public:
    LevelData levelData;

    // Preview of every kind: appends to the first enemy tower one floor per EntityType, in
    // enumeration order (NONE included), each holding one occupant of strength 1. A level
    // without an enemy tower gets one.
    void CreateTestData();
};

class LevelDesignSO {
public:
    std::vector<LevelDataSO> levelDatas;
};

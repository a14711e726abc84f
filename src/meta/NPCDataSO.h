#pragma once
// Every captive record, by level.

#include <vector>

#include "meta/NPCData.h"

struct NPCDataSO {
    std::vector<NPCData> npcDatas;
};

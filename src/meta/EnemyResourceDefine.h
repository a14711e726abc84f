#pragma once
// One row of the entity template table.

#include <string>

#include "level/EntityType.h"

struct EnemyResourceDefine {
    // Template name (engine::Prefabs) of the entity; empty for none.
    std::string entityTemplate;
    EntityType type = EntityType::NONE;
};

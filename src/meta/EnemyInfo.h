#pragma once
// One codex entry: the entity kinds it introduces, its kind and its animated preview.

#include <string>
#include <vector>

#include "level/EntityType.h"
#include "meta/EnemyType.h"

struct EnemyInfo {
    std::vector<EntityType> entityTypes;
    EnemyType enemyType = EnemyType::SWORD;
    // Designer notes; the popup shows the translated phrase keys instead.
    std::string name;
    std::string detail;
    // Template name (engine::Prefabs) of the EnemyPreview.
    std::string previewTemplate;
};

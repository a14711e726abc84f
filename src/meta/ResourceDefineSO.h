#pragma once
// The entity template table: which template level setup instantiates for each EntityType.

#include <string>
#include <vector>

#include "level/EntityType.h"
#include "meta/EnemyResourceDefine.h"

class ResourceDefineSO {
public:
    std::vector<EnemyResourceDefine> entityResourceDefines;

    // Template of the first entry of that type; empty when no entry has it (or its entry has none).
    std::string GetEntityTemplate(EntityType type) const;
    // Appends an entry without template for every type (in enum order, never NONE) that has no
    // entry yet. Existing entries are kept as they are.
    void CreateLackEntityEnum();

    // "Entity/<TYPE_NAME>", the name world code registers each entity template under.
    static std::string DefaultTemplateName(EntityType type);
    // One entry per type except NONE, in enum order, with its default template name.
    static ResourceDefineSO Default();
};

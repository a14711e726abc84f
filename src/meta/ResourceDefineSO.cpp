/*
 * Maps entity types to template names through a plain list that is scanned from the front. Both
 * filling loops turn the index into an EntityType, so they rely on the enum values being
 * consecutive, with NONE at 0.
 */
#include "meta/ResourceDefineSO.h"

#include <algorithm>

std::string ResourceDefineSO::GetEntityTemplate(EntityType type) const {
    for (const EnemyResourceDefine& define : entityResourceDefines)
        if (define.type == type) return define.entityTemplate;
    return {};
}

// Presence is judged by type alone: an entry whose template is empty still counts, and a second
// call adds nothing.
void ResourceDefineSO::CreateLackEntityEnum() {
    for (size_t i = 1; i < kEntityTypeCount; ++i) {
        auto type = static_cast<EntityType>(i);
        bool present = std::any_of(entityResourceDefines.begin(), entityResourceDefines.end(),
                                   [type](const EnemyResourceDefine& d) { return d.type == type; });
        if (!present) entityResourceDefines.push_back({{}, type});
    }
}

std::string ResourceDefineSO::DefaultTemplateName(EntityType type) {
    return "Entity/" + std::string(ToString(type));
}

ResourceDefineSO ResourceDefineSO::Default() {
    ResourceDefineSO table;
    for (size_t i = 1; i < kEntityTypeCount; ++i) {
        auto type = static_cast<EntityType>(i);
        table.entityResourceDefines.push_back({DefaultTemplateName(type), type});
    }
    return table;
}

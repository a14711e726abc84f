#pragma once
// Which class gives each occupant kind its rules, and the per-kind template values.

#include "level/EntityType.h"
#include "world/WorldTemplates.h"

class SkeletonAnimator;

// Null for a kind without an entry (it is built as a plain Enemy).
KindFactory KindTable(EntityType type);
// Per-kind editor values set on a freshly built template (animations, sleep floors, ...).
void ConfigureKind(Entity* entity, SkeletonAnimator* body);

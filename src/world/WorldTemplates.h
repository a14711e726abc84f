#pragma once
// Templates of the battle's world objects: towers, floors, the hero and one per occupant kind
// ("Entity/<TYPE_NAME>"). Each keeps its editor values in one place.

#include <functional>
#include <string_view>

#include "level/EntityType.h"

namespace engine {
class Node;
}
class Entity;

// Registers "Tower/Player", "Tower/Enemy", "Floor/Player", "Floor/Enemy", "Player" and
// "Entity/<TYPE_NAME>" for every EntityType except NONE.
void RegisterWorldTemplates();

// The jump dust played where the hero takes off and lands.
engine::Node* BuildJumpEffect(engine::Node* parent);

// Adds the component of the class that gives this kind its rules.
using KindFactory = std::function<Entity*(engine::Node*)>;
KindFactory FactoryFor(EntityType type);

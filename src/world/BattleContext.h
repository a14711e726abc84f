#pragma once
// What the kinds of world/ need from the running battle: the hero, a new occupant for a floor,
// the enemy towers and the jump effect. The battle's controller implements it and registers
// itself; world code never reaches up to the controller itself.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "level/LevelData.h"

class Player;
class Tower;
class Entity;

class BattleContext {
public:
    virtual ~BattleContext() = default;

    // The hero of the running level, or null between levels.
    virtual Player* Hero() = 0;
    // A new occupant of the data's kind (not yet on any floor); null if it cannot be built.
    virtual Entity* CreateOccupant(const EntityData& data) = 0;
    virtual int EnemyTowerCount() = 0;
    // The nearest enemy tower still standing, or null.
    virtual Tower* FirstEnemyTower() = 0;
    virtual void PlayJumpEffect(engine::Vec3 worldPosition) = 0;

    // The registered context while its owner lives; null otherwise.
    static BattleContext* Current();
    // The owner is the component that implements the context; the registration ends with it.
    static void Register(engine::Component* owner, BattleContext* context);
    static void Unregister(const BattleContext* context);

    // Convenience for the kinds: the current hero, or null.
    static Player* CurrentHero() {
        BattleContext* c = Current();
        return c ? c->Hero() : nullptr;
    }
};

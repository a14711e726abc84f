#pragma once
// What stands in the running level: the hero, his tower, the enemy towers nearest first, the
// floor he jumps back to and the level's captive. The level's life builds and clears it; the turn
// reads and changes it.

#include <vector>

#include "engine/Object.h"

class Player;
class Tower;
class Floor;
class NPC;

struct BattleField {
    engine::Ref<Player> player;
    // The hero's tower; a conquered enemy tower takes its place.
    engine::Ref<Tower> myTower;
    std::vector<engine::Ref<Tower>> enemyTowers;
    // The floor of the hero's tower he stands on between turns.
    engine::Ref<Floor> lastMyFloor;
    engine::Ref<NPC> npc;

    void Clear() {
        player = nullptr;
        myTower = nullptr;
        enemyTowers.clear();
        lastMyFloor = nullptr;
        npc = nullptr;
    }
};

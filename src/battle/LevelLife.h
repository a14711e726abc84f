#pragma once
// The level's life on the battle scene: builds a level from its record (towers, hero, items,
// occupants, captive), tears it down, loads the next one and restarts the current one. Owned by
// the scene's GameController, whose turn plays on what it builds.

#include <string>

#include "engine/Object.h"
#include "level/LevelData.h"
#include "world/Entity.h"

namespace engine {
class Node;
}
class GameController;
class Player;
class Tower;
class Floor;
class Enemy;
class BonusEntity;
class PetDragon;
class SpellStarStrike;
struct NPCData;

class LevelLife {
public:
    explicit LevelLife(GameController& owner) : owner_(owner) {}
    LevelLife(const LevelLife&) = delete;
    LevelLife& operator=(const LevelLife&) = delete;

    // --- scene references (editor values) ------------------------------------------------------
    engine::Ref<engine::Node> towerHolder;
    float towerDistance = 2.5f;
    std::string towerTemplate = "Tower/Player";
    std::string enemyTowerTemplate = "Tower/Enemy";
    std::string playerTemplate = "Player";

    // Frames the level needs after a teardown before it is built (deferred destruction).
    static constexpr int kRebuildFrames = 5;

    // Tears the current level down and builds the level controller's current one.
    void LoadNewLevel();
    // Rebuilds the current level from its record; a second call while one runs does nothing.
    void Restart();
    void RemoveAllOldLevel();
    void InitLevel(const LevelData& data);

    // True while a level exists (from InitLevel to the next teardown).
    bool HasLevel() const { return hasLevel_; }
    // From Restart until the rebuilt level stands.
    bool IsRestarting() const { return isRestarting_; }

    // --- what a level is made of -----------------------------------------------------------------
    Entity* CreateEntity(const EntityData& data);
    Enemy* CreateEnemy(const EntityData& data);
    BonusEntity* CreateBonusEntity(const EntityData& data);
    PetDragon* CreatePetEntity(const EntityData& data);
    SpellStarStrike* CreateSpell(const EntityData& data);
    Player* CreatePlayer(int strength);
    // Puts the level's captive on the hero tower's second floor.
    void PlaceCaptive(const NPCData* data);

private:
    void RestartLevel();
    void ResetAndInitGame();
    Tower* CreateNewTower(float& startPos, const std::string& templateName);
    template <class T> T* CreateFamily(const EntityData& data, Faction faction);

    GameController& owner_;
    bool hasLevel_ = false;
    bool isRestarting_ = false;
};

#pragma once
// The battle scene's controller: builds a level from its record, resolves every tap from the
// jump to the moment the next tap is accepted, and runs the win and the loss.

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "foundation/Singleton.h"
#include "level/LevelData.h"
#include "world/BattleContext.h"
#include "world/Entity.h"

class Player;
class Tower;
class Floor;
class Enemy;
class BonusEntity;
class PetDragon;
class SpellStarStrike;
class PopupLose;
class PopupEnemyInfo;
class PopupSkin;
class PopupNPC;
class PopupWin;
class PopupAdNotify;
class PopupSetting;
class Intro;
class VictoryCelebration;
struct NPCData;
class NPC;

class GameController : public Singleton<GameController>, public BattleContext {
public:
    void Awake() override;
    // Loads the codex state when the scene starts.
    void Start() override;
    void OnDestroy() override;

    // --- the running battle, as world/ sees it ------------------------------------------------
    Player* Hero() override;
    Entity* CreateOccupant(const EntityData& data) override { return CreateEntity(data); }
    int EnemyTowerCount() override { return static_cast<int>(enemyTowers.size()); }
    Tower* FirstEnemyTower() override;

    // --- scene references (editor values) ------------------------------------------------------
    engine::Ref<PopupEnemyInfo> popupEnemyInfo;
    engine::Ref<PopupSkin> popupSkin;
    engine::Ref<PopupNPC> popupNPC;
    engine::Ref<PopupLose> popupLose;
    engine::Ref<PopupWin> popupWin;
    engine::Ref<PopupAdNotify> popupAdNotify;
    engine::Ref<PopupSetting> popupSetting;
    engine::Ref<Intro> intro;
    // The win's celebration over the battle (none in the tutorial).
    engine::Ref<VictoryCelebration> victory;
    engine::Ref<engine::Node> comingSoonPanel;
    engine::Ref<engine::Node> towerHolder;
    engine::Ref<engine::Node> jumpEffect;
    engine::Ref<engine::Node> loading;
    float towerDistance = 2.5f;
    std::string towerTemplate = "Tower/Player";
    std::string enemyTowerTemplate = "Tower/Enemy";
    std::string playerTemplate = "Player";

    // --- state while playing -------------------------------------------------------------------------
    engine::Ref<Player> player;
    engine::Ref<Tower> myTower;
    std::vector<engine::Ref<Tower>> enemyTowers;
    engine::Ref<Floor> lastMyFloor;
    bool completed = false;
    bool isRestarting = false;
    engine::Ref<NPC> npc;

    bool IsFighting() const { return isFighting; }

    // Whether a tap on `floor` would start a turn now (the interface aside), and why not.
    enum class TapVerdict { ACCEPTED, LOCKED, BUSY, FARTHER_TOWER, NONE };
    TapVerdict JudgeTap(const Floor* floor) const;
    // The same without the turn in progress: the floors the player may tap once it ends.
    bool IsPlayableFloor(const Floor* floor) const;
    bool ComingSoonPanelUp() const;
    // Every occupant of the enemy towers still standing, nearest tower first, floors bottom first.
    std::vector<Entity*> EnemyTowerOccupants() const;

    // --- overridable operations, in slot order --------------------------------------------------
    virtual void InitNPCData();
    virtual const NPCData* GetNPCData();
    virtual void OnTouchFloor(Floor* floor);
    virtual void SetIsFighting(bool fighting, float delay = 0.f);

    // --- level setup ----------------------------------------------------------------------------------
    void OnApplicationPause(bool paused) override;
    void LoadNewLevel();
    void Restart();
    void HUDRestart();
    void RestartLevel();
    Entity* CreateEntity(const EntityData& data);
    Enemy* CreateEnemy(const EntityData& data);
    BonusEntity* CreateBonusEntity(const EntityData& data);
    PetDragon* CreatePetEntity(const EntityData& data);
    SpellStarStrike* CreateSpell(const EntityData& data);
    Player* CreatePlayer(int strength);
    Floor* AddFloorForPlayerTower();
    void PlayJumpEffect(engine::Vec3 worldPosition) override;

    // --- design mode -----------------------------------------------------------------------------------
    void OnReloadDesignButtonClick();
    void OnClearLogButtonClick();

    // --- turn resolution ---------------------------------------------------------------------------
    void EnemyActionAfterMCJumpBack(Action callback);
    virtual void OnCompleteTower();
    void DoWin();
    void OnPlayerDie();
    // Skips the level after a rewarded video (a button of the lose popup).
    void NextLevel();
    // The notice of the rewarded-video flow (the scene wires its notice popup).
    std::function<void(const std::string& text, bool showCloseButton)> showAdNotify;
    std::function<void()> hideAdNotify;
    // Asks the codex to introduce what is new in this level.
    void ShowNewEnemyInfo();

    // Frames the level needs after a teardown before it is built (deferred destruction).
    static constexpr int kRebuildFrames = 5;
    // The win closes at the latest this long after the last kill, even if its gain never ends.
    static constexpr float kWinGainTimeout = 3.f;
    // The hero cheers this long after the last kill, once his number has counted up.
    static constexpr float kCheerDelay = 0.35f;
    // True while a level exists (from InitLevel to the next teardown).
    bool HasLevel() const { return hasLevel; }
    // Taps that started a turn since the scene began (tools and tests read it).
    int AcceptedTaps() const { return acceptedTaps; }
    // The coming-soon panel was shown for the current level.
    bool ComingSoonShown() const { return comingSoonShown; }
    // The win sequence has begun: the last tower fell and the hero outlived that exchange
    // (`completed` is set when the tower falls, before a bomber's blast can still kill him).
    bool Won() const { return won; }

protected:
    void ResetAndInitGame();
    void RemoveAllOldLevel();
    void InitLevel(const LevelData& data);
    // How a level's enemy-tower occupant is made, and whether the hero's death loses the level:
    // the tutorial builds its occupants more plainly and has no loss.
    virtual Entity* CreateLevelOccupant(const EntityData& data) { return CreateEntity(data); }
    virtual bool HeroDeathLosesLevel() const { return true; }
    Tower* CreateNewTower(float& startPos, const std::string& templateName);
    // The hero comes to the floor (jumping unless he stands on it) and fights its first
    // occupant; OnExchangeEnd follows.
    void VisitFloor(Floor* floor);
    void BattleStep(Floor* floor);
    // Where a finished exchange goes: the battle's turn resolution, or the tutorial's own.
    virtual void OnExchangeEnd(Floor* floor) { AfterExchange(floor); }
    void AfterExchange(Floor* floor);
    void SendLevelEnterEvents();
    void SendWinEvents();
    void SendLoseEvents();
    void ShowComingSoon();
    template <class T> T* CreateFamily(const EntityData& data, Faction faction);

    bool isFighting = false;
    bool hasLevel = false;
    bool comingSoonShown = false;
    bool comingSoonPending = false;  // the last level's last tower fell; shown once the exchange ends
    bool won = false;
    int acceptedTaps = 0;
};

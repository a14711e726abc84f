#pragma once
// The battle scene's controller: resolves every tap from the jump to the moment the next tap is
// accepted, on the level its LevelLife builds; BattleOutcome runs the win and the loss, and
// BattleScreens holds what the battle shows around the fight and the HUD's actions.

#include <vector>

#include "battle/BattleField.h"
#include "battle/BattleOutcome.h"
#include "battle/BattleScreens.h"
#include "battle/LevelLife.h"
#include "battle/LevelModel.h"
#include "battle/TurnPlayer.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "foundation/Singleton.h"
#include "level/LevelData.h"
#include "world/BattleContext.h"
#include "world/Entity.h"

class Player;
class Tower;
class Floor;
struct NPCData;
class NPC;

class GameController : public Singleton<GameController>, public BattleContext {
public:
    void Awake() override;
    // Loads the codex state when the scene starts.
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // --- the running battle, as world/ sees it ------------------------------------------------
    Player* Hero() override;
    Entity* CreateOccupant(const EntityData& data) override { return level_.CreateEntity(data); }
    int EnemyTowerCount() override { return static_cast<int>(field_.enemyTowers.size()); }
    Tower* FirstEnemyTower() override;
    void PlayJumpEffect(engine::Vec3 worldPosition) override { screens_.PlayJumpEffect(worldPosition); }

    // --- the jobs around the turn ----------------------------------------------------------------
    LevelLife& Level() { return level_; }
    BattleOutcome& Outcome() { return outcome_; }
    BattleScreens& Screens() { return screens_; }
    const BattleScreens& Screens() const { return screens_; }
    // The rules model of the running level: built with it, each accepted tap resolved on it first.
    const LevelModel& Model() const { return model_; }
    // The timeline of the turn in progress (or the last turn), null when the model gave none.
    const solver::Timeline* TurnTimeline() const { return turns_.Timeline(); }

    // --- what stands in the running level ---------------------------------------------------------
    Tower* MyTower() const;
    // Nearest first; a conquered tower leaves the list.
    const std::vector<engine::Ref<Tower>>& EnemyTowers() const { return field_.enemyTowers; }
    Floor* LastMyFloor() const;
    // The level's captive on the hero's second floor, or null.
    NPC* Captive() const;
    bool HasLevel() const { return level_.HasLevel(); }
    bool IsRestarting() const { return level_.IsRestarting(); }
    bool Completed() const { return outcome_.Completed(); }
    bool Won() const { return outcome_.Won(); }
    bool ComingSoonShown() const { return outcome_.ComingSoonShown(); }
    bool IsFighting() const { return isFighting; }
    // Taps that started a turn since the scene began (tools and tests read it).
    int AcceptedTaps() const { return acceptedTaps; }

    // Whether a tap on `floor` would start a turn now (the interface aside), and why not.
    enum class TapVerdict { ACCEPTED, LOCKED, BUSY, FARTHER_TOWER, NONE };
    TapVerdict JudgeTap(const Floor* floor) const;
    // The same without the turn in progress: the floors the player may tap once it ends.
    bool IsPlayableFloor(const Floor* floor) const;
    bool ComingSoonPanelUp() const { return screens_.ComingSoonPanelUp(); }
    // Every occupant of the enemy towers still standing, nearest tower first, floors bottom first.
    std::vector<Entity*> EnemyTowerOccupants() const;

    // Asks the codex to introduce what is new in this level (for an interface or animation event).
    void ShowNewEnemyInfo();

    // --- overridable operations, in slot order --------------------------------------------------
    virtual void InitNPCData();
    virtual const NPCData* GetNPCData();
    virtual void OnTouchFloor(Floor* floor);
    virtual void SetIsFighting(bool fighting, float delay = 0.f);

    // --- turn resolution ---------------------------------------------------------------------------
    Floor* AddFloorForPlayerTower();
    // Starts every reaction of the nearest enemy tower's occupants, each playing its steps of
    // `turn` (the turn's timeline; null: none resolved); each completes once.
    std::vector<engine::Completion> StartReactions(const solver::Timeline* turn);
    // The reactions of a turn the scene played by itself, resolved on the kept model, with a
    // callback once the last has completed (or never can).
    void EnemyActionAfterMCJumpBack(Action callback);
    virtual void OnCompleteTower();

protected:
    // How a level's enemy-tower occupant is made, and whether the hero's death loses the level:
    // the tutorial builds its occupants more plainly and has no loss.
    virtual Entity* CreateLevelOccupant(const EntityData& data) { return level_.CreateEntity(data); }
    virtual bool HeroDeathLosesLevel() const { return true; }
    // Whether the battle's rules model resolves the level's turns: the tutorial's guided turns
    // are its own (a tap on the floor left while a cleared one shrinks away, no loss, no
    // growing tower), so its exchanges play by the strengths they show.
    virtual bool KeepsBattleModel() const { return true; }
    // Resolves the accepted tap on `floor` on the model and plays its turn (TurnPlayer).
    void VisitFloor(Floor* floor);
    // A finished exchange: true when a subclass ends the turn itself (the tutorial), else the
    // battle's turn goes on.
    virtual bool OnExchangeEnd(Floor* /*floor*/) { return false; }
    // The tutorial plays its own turn on the same level.
    BattleField& Field() { return field_; }
    const BattleField& Field() const { return field_; }

    bool isFighting = false;
    int acceptedTaps = 0;

private:
    // The level's life builds the field and asks the hooks above how; it ends the turn with
    // the level. The turn moves the hero home.
    friend class LevelLife;
    friend class TurnPlayer;

    BattleField field_;
    LevelLife level_{*this};
    BattleOutcome outcome_{*this};
    BattleScreens screens_{*this};
    LevelModel model_;
    TurnPlayer turns_;
};

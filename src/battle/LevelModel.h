#pragma once
// The battle's rules beside the running level: the rules model's state of the level as it was
// built, and every accepted tap resolved on it before the scene plays the turn. The turn's
// timeline (its steps, their times and the values they show) is what the turn player plays.

#include "level/LevelData.h"
#include "solver/BattleModel.h"
#include "world/ExchangePlan.h"

class GameController;
class Floor;
class Entity;

class LevelModel {
public:
    // The state of a level built from `data`; `captive`: a captive stands in the hero's tower.
    // The game and the tests build it here alike.
    static solver::State StateOf(const LevelData& data, bool captive);

    // The level `gc` has just built from `data`: reads the scene's places and times into the
    // model, then builds its state (the captive as placed).
    void Build(GameController& gc, const LevelData& data);
    // The level is gone: nothing is kept until the next is built.
    void Clear();

    // Resolves the accepted tap on `floor` (of the hero's tower or the nearest enemy tower) and
    // returns its turn's timeline, or null when no model is kept or the model refuses the tap
    // (said once a level: the scene then plays the turn on its own).
    const solver::Timeline* Resolve(GameController& gc, const Floor* floor);

    // How the turn's exchange plays: who strikes first, or the occupant's dodge, the blows the
    // hero and the occupant trade and the gain paid (`armourItem`: the tapped floor held an
    // armour item, whose value becomes his armour). Without a timeline the hero strikes first
    // and the scene plays the blows and the gain by what it shows.
    static ExchangePlan ExchangeOf(const solver::Timeline* timeline, bool armourItem = false);
    // The plan of the last resolved turn (unresolved when the model gave none).
    const ExchangePlan& LastPlan() const { return plan_; }
    // The enemies' reactions alone on the kept state (a turn the scene played by itself), or
    // null when no model is kept.
    const solver::Timeline* ResolveReactions();
    // The scene's occupant that is the model's unit `id` in the kept state: the same tower (the
    // hero's, else the enemy towers nearest first), floor and place in the fight order. Null
    // when the unit is not standing there.
    Entity* SceneUnit(const GameController& gc, uint16_t id) const;

    bool Kept() const { return kept_; }
    const solver::State& State() const { return state_; }
    // The last resolved turn's timeline.
    const solver::Timeline& LastTimeline() const { return timeline_; }

    static constexpr const char* kRefusedLine = "The battle model refuses the tap {} the scene took; it is not kept for this level";

private:
    solver::State state_;
    solver::Timeline timeline_;
    ExchangePlan plan_;
    bool kept_ = false;
};

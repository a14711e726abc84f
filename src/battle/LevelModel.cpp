/*
 * Runs the rules model in step with the scene: Build sets up its state, each accepted tap advances
 * it, and the resulting timeline is condensed into the plan of the exchange. The state carries
 * over from turn to turn, so taps must arrive in the order the scene takes them. Once the model
 * refuses a tap it is dropped, and Resolve returns null until the next Build.
 */
#include "battle/LevelModel.h"

#include "battle/GameController.h"
#include "battle/ModelMeasures.h"
#include "engine/Log.h"
#include "level/EntityType.h"
#include "world/Floor.h"
#include "world/Tower.h"

solver::State LevelModel::StateOf(const LevelData& data, bool captive) { return solver::BattleModel::Build(data, captive); }

void LevelModel::Build(GameController& gc, const LevelData& data) {
    // Geometry and timings belong to BattleModel as a whole, not to this state, and are set before
    // the state is built.
    solver::BattleModel::SetGeometry(ReadModelGeometry(gc));
    solver::BattleModel::SetTimings(ReadModelTimings(gc));
    state_ = StateOf(data, gc.Captive() != nullptr);
    timeline_ = {};
    kept_ = true;
}

void LevelModel::Clear() {
    state_ = {};
    timeline_ = {};
    plan_ = {};
    kept_ = false;
}

// The returned pointer is to timeline_, so its contents last only until the next Resolve,
// ResolveReactions, Build or Clear.
const solver::Timeline* LevelModel::Resolve(GameController& gc, const Floor* floor) {
    if (!kept_ || !floor) return nullptr;
    Tower* tower = floor->parentTower.Get();
    solver::Tap tap;
    tap.mine = tower && tower == gc.MyTower();
    tap.floor = floor->CurrentIndexInTower();
    timeline_ = {};
    plan_ = {};
    // An armour item pays armour, anything else strength.
    bool armourItem = false;
    const int t = tap.mine ? state_.mine : state_.front;
    // Looked up before Play works on the state, while the tapped floor still holds its item. The
    // cast to size_t turns a negative tower index into a huge one, so it fails the range check
    // too.
    if (size_t(t) < state_.towers.size() && tap.floor >= 0 && size_t(tap.floor) < state_.towers[size_t(t)].floors.size()) {
        const auto& units = state_.towers[size_t(t)].floors[size_t(tap.floor)].units;
        armourItem = !units.empty() && units.front().kind == solver::Kind::BONUS && NameContains(units.front().type, "ARMOR");
    }
    if (solver::BattleModel::Play(state_, tap, &timeline_).outcome == solver::Outcome::REFUSED) {
        engine::Log::Warning(kRefusedLine, tap.Token());
        Clear();
        return nullptr;
    }
    plan_ = ExchangeOf(&timeline_, armourItem);
    return &timeline_;
}

ExchangePlan LevelModel::ExchangeOf(const solver::Timeline* timeline, bool armourItem) {
    using solver::Beat;
    using solver::kHeroId;
    ExchangePlan plan;
    if (!timeline) return plan;
    plan.resolved = true;
    const auto& events = timeline->events;
    // The exchange's first step says how it opens.
    for (const solver::TurnEvent& e : events) {
        // Leading jumps are skipped and the first other step decides: JUMP then a BLOW on the hero
        // means the occupant opens, while a BLOW by the hero keeps the default.
        if (e.beat == Beat::JUMP) continue;
        if (e.beat == Beat::DODGE) plan.opening = ExchangePlan::Opening::DODGE;
        else if (e.beat == Beat::BLOW && e.target == kHeroId) plan.opening = ExchangePlan::Opening::OCCUPANT;
        break;
    }
    // The blows the hero and the occupant trade (a pet's, a star's and the reactions' are not
    // the exchange's), each with whether the struck one falls.
    for (size_t i = 0; i < events.size() && events[i].beat != Beat::JUMP_BACK; ++i) {
        const solver::TurnEvent& e = events[i];
        if (e.beat != Beat::BLOW || (e.actor != kHeroId && e.target != kHeroId)) continue;
        ExchangePlan::Blow blow;
        blow.onHero = e.target == kHeroId;
        blow.amount = e.amount;
        blow.shows = e.shows;
        blow.shield = e.shield;
        blow.armor = e.armor;
        // A fall is told right after the blow that caused it.
        blow.fells = i + 1 < events.size() && events[i + 1].beat == Beat::DEATH && events[i + 1].target == e.target;
        plan.blows.push_back(blow);
    }
    // Set even when nothing is paid, so a resolved plan always carries a gain; of several payments
    // the last one counts.
    plan.gain = ExchangePlan::Gain{};
    for (const solver::TurnEvent& e : events)
        if (e.beat == Beat::GAIN_PAID) plan.gain = ExchangePlan::Gain{e.amount, armourItem};
    return plan;
}

const solver::Timeline* LevelModel::ResolveReactions() {
    if (!kept_) return nullptr;
    solver::BattleModel::React(state_, &timeline_);
    return &timeline_;
}

// Finds the id in the state, then takes the same position in the scene. With front at 1, model
// tower 2 is EnemyTowers()[1]. The match is by place alone, so Enemies() must keep the model's
// unit order; a missing tower, floor or place gives null.
Entity* LevelModel::SceneUnit(const GameController& gc, uint16_t id) const {
    if (!kept_) return nullptr;
    for (size_t t = 0; t < state_.towers.size(); ++t) {
        Tower* tower = nullptr;
        if (int(t) == state_.mine) tower = gc.MyTower();
        else if (int(t) >= state_.front && t - size_t(state_.front) < gc.EnemyTowers().size())
            tower = gc.EnemyTowers()[t - size_t(state_.front)].Get();
        const auto& floors = state_.towers[t].floors;
        for (size_t f = 0; f < floors.size(); ++f)
            for (size_t i = 0; i < floors[f].units.size(); ++i) {
                if (floors[f].units[i].id != id) continue;
                Floor* floor = tower && f < tower->floors.size() ? tower->floors[f].Get() : nullptr;
                if (!floor) return nullptr;
                std::vector<Entity*> occupants = floor->Enemies();
                return i < occupants.size() ? occupants[i] : nullptr;
            }
    }
    return nullptr;
}

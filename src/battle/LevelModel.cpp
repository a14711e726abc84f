#include "battle/LevelModel.h"

#include "battle/GameController.h"
#include "battle/ModelMeasures.h"
#include "engine/Log.h"
#include "world/Floor.h"
#include "world/Tower.h"

solver::State LevelModel::StateOf(const LevelData& data, bool captive) { return solver::BattleModel::Build(data, captive); }

void LevelModel::Build(GameController& gc, const LevelData& data) {
    solver::BattleModel::SetGeometry(ReadModelGeometry(gc));
    solver::BattleModel::SetTimings(ReadModelTimings(gc));
    state_ = StateOf(data, gc.Captive() != nullptr);
    timeline_ = {};
    kept_ = true;
}

void LevelModel::Clear() {
    state_ = {};
    timeline_ = {};
    kept_ = false;
}

const solver::Timeline* LevelModel::Resolve(GameController& gc, const Floor* floor) {
    if (!kept_ || !floor) return nullptr;
    Tower* tower = floor->parentTower.Get();
    solver::Tap tap;
    tap.mine = tower && tower == gc.MyTower();
    tap.floor = floor->CurrentIndexInTower();
    timeline_ = {};
    if (solver::BattleModel::Play(state_, tap, &timeline_).outcome == solver::Outcome::REFUSED) {
        engine::Log::Warning(kRefusedLine, tap.Token());
        Clear();
        return nullptr;
    }
    return &timeline_;
}

ExchangePlan LevelModel::ExchangeOf(const solver::Timeline* timeline) {
    using solver::Beat;
    ExchangePlan plan;
    if (!timeline) return plan;
    // The exchange's first step says how it opens.
    for (const solver::TurnEvent& e : timeline->events) {
        switch (e.beat) {
            case Beat::JUMP: continue;
            case Beat::DODGE: plan.opening = ExchangePlan::Opening::DODGE; break;
            case Beat::BLOW:
                if (e.target == solver::kHeroId) plan.opening = ExchangePlan::Opening::OCCUPANT;
                break;
            default: break;
        }
        break;
    }
    return plan;
}

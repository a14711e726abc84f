#pragma once
// A battle built by hand from a level record, with the real templates of every kind, the
// effect singletons and the real turn logic; time is stepped through the headless loop.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "battle/LevelModel.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "foundation/EventSystemServiceStatic.h"
#include "level/LevelData.h"
#include "meta/ResourceController.h"
#include "presentation/BloodEffectController.h"
#include "presentation/PriestBuffEffectController.h"
#include "support/EngineFixture.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/SpellStarController.h"
#include "world/Tower.h"

using KindsGame = GameController;

class KindsTest : public EngineTest {
protected:
    // Floors bottom first; each floor lists its occupants in fight order.
    using Floors = std::vector<std::vector<EntityData>>;

    void SetUp() override {
        EngineTest::SetUp();
        EventSystemServiceStatic::Clear();
        RegisterBattleTemplates();
        engine::Node* fx = engine::Node::Create("Presentation");
        fx->AddComponent<ResourceController>()->LoadDefaults();
        fx->AddComponent<BloodEffectController>();
        fx->AddComponent<PriestBuffEffectController>();
        fx->AddComponent<SpellStarController>();
        engine::Node* world = engine::Node::Create("World");
        engine::Node* holder = engine::Node::Create("TowerHolder", world);
        game = engine::Node::Create("GameController")->AddComponent<KindsGame>();
        game->Level().towerHolder = holder;
    }
    void TearDown() override {
        EngineTest::TearDown();
        EventSystemServiceStatic::Clear();
    }

    void Build(int heroStrength, const Floors& enemy, const std::vector<Floors>& moreTowers = {},
               const std::vector<MyTowerBonusData>& items = {}, int heroFloors = 3) {
        LevelData d;
        d.myTowerData.floorCount = heroFloors;
        d.myTowerData.startIndex = heroFloors / 2;
        d.myTowerData.strength = heroStrength;
        d.myTowerData.HasBonus = !items.empty();
        d.myTowerData.bonusData = items;
        auto addTower = [&d](const Floors& floors) {
            EnemyTowerData t;
            for (auto it = floors.rbegin(); it != floors.rend(); ++it) t.floorDatas.push_back(FloorData{*it});
            d.enemyTowerDatas.push_back(t);
        };
        addTower(enemy);
        for (const auto& t : moreTowers) addTower(t);
        game->Level().InitLevel(d);
        RunFrames(2);  // start hooks: idle, labels, boss levels
    }

    Player* Hero() const { return game->Hero(); }
    Tower* EnemyTower(size_t i = 0) const { return i < game->EnemyTowers().size() ? game->EnemyTowers()[i].Get() : nullptr; }
    Floor* EnemyFloor(int index, size_t tower = 0) const {
        Tower* t = EnemyTower(tower);
        return t ? t->GetFloor(index) : nullptr;
    }
    Floor* MyFloor(int index) const { return game->MyTower() ? game->MyTower()->GetFloor(index) : nullptr; }
    template <class T = Entity> T* At(int floor, size_t slot = 0, size_t tower = 0) const {
        Floor* f = EnemyFloor(floor, tower);
        if (!f) return nullptr;
        std::vector<Entity*> occupants = f->Enemies();
        return slot < occupants.size() ? dynamic_cast<T*>(occupants[slot]) : nullptr;
    }
    template <class T = Entity> T* OnMyFloor(int floor, size_t slot = 0) const {
        Floor* f = MyFloor(floor);
        if (!f) return nullptr;
        std::vector<Entity*> occupants = f->Enemies();
        return slot < occupants.size() ? dynamic_cast<T*>(occupants[slot]) : nullptr;
    }

    // Starts every reaction to a jump back; the counter says how often the turn heard back.
    std::shared_ptr<int> StartReactions() {
        auto calls = std::make_shared<int>(0);
        game->EnemyActionAfterMCJumpBack([calls] { ++*calls; });
        return calls;
    }
    // A whole turn from a tap to the moment the next tap is accepted; false when it never ends.
    bool Tap(Floor* floor, float maxSeconds = 20.f) {
        int before = game->AcceptedTaps();
        game->OnTouchFloor(floor);
        if (game->AcceptedTaps() == before) return false;
        return engine::Engine::Get().RunUntil([this] { return !game->IsFighting(); }, maxSeconds);
    }

    // The exchange on `floor` as the level's model resolves a tap on it now (the model itself
    // does not move), for a test that starts the exchange by hand.
    ExchangePlan PlanFor(Floor* floor) const {
        solver::State s = game->Model().State();
        solver::Timeline timeline;
        Tower* tower = floor ? floor->parentTower.Get() : nullptr;
        const solver::Tap tap{tower && tower == game->MyTower(), floor ? floor->CurrentIndexInTower() : -1};
        // A floor no player can tap (a locked one) gets the exchange the scene plays without a model.
        if (solver::BattleModel::Play(s, tap, &timeline).outcome == solver::Outcome::REFUSED) return LevelModel::ExchangeOf(nullptr);
        return LevelModel::ExchangeOf(&timeline);
    }
    // Starts the exchange on `floor` by hand, the hero already there, as the model plans it.
    void Exchange(Floor* floor, Action callback) { floor->Combat(PlanFor(floor), std::move(callback)); }

    KindsGame* game = nullptr;
};

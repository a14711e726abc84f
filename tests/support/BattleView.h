#pragma once
// What a player can read off the battle between two turns, taken either from the battle model's
// state or from the running scene, in the same terms, so the two can be compared field by field:
// the hero (strength, armour, pet, the bees whose poison works on him), the hero's tower (its
// items, the captive's floor) and every enemy tower still standing (floors bottom first, each
// locked or not, its occupants in fight order with strength, shield and sleep).
//
// `OfScene` is the one place that reads the scene for this: whatever shape the battle's classes
// take, it must keep reading the same things from them.

#include <algorithm>
#include <string>
#include <vector>

#include "battle/GameController.h"
#include "solver/BattleModel.h"
#include "world/BossEntity.h"
#include "world/EffectControl.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/PetDragon.h"
#include "world/Player.h"
#include "world/RangeEnemy.h"
#include "world/Tower.h"

struct BattleView {
    struct FloorView {
        bool locked = false;
        std::vector<std::string> units;  // "TYPE strength", then " shield N" and " asleep" when so
        bool operator==(const FloorView&) const = default;
    };
    struct TowerView {
        int cleared = 0;  // floors emptied so far (the tower falls when all it was built with are)
        std::vector<FloorView> floors;  // bottom first
        bool operator==(const TowerView&) const = default;
    };

    bool over = false;
    bool won = false;
    int hero = 0;
    int armor = 0;
    int pet = -1;                     // the pet's strength, -1 without one
    std::vector<std::string> poison;  // "TYPE strength" of each living bee whose poison works on the hero, sorted
    int captive = -1;                 // the floor of the hero's tower the captive stands on, or -1
    std::vector<std::vector<std::string>> mine;  // the hero's tower: items per floor, bottom first
    std::vector<TowerView> towers;               // enemy towers standing, nearest first

    bool operator==(const BattleView&) const = default;
    bool SameOutcome(const BattleView& o) const { return over == o.over && won == o.won; }
    const char* Outcome() const { return won ? "won" : over ? "lost" : "playing"; }

    static std::string Unit(EntityType type, int strength, int shield, bool asleep) {
        std::string out = std::string(ToString(type)) + " " + std::to_string(strength);
        if (shield != 0) out += " shield " + std::to_string(shield);
        if (asleep) out += " asleep";
        return out;
    }

    static BattleView OfModel(const solver::State& s) {
        BattleView v;
        v.won = s.won;
        v.over = s.won || !s.alive;
        v.hero = s.hero;
        v.armor = s.armor;
        v.pet = s.hasPet ? s.pet : -1;
        for (uint16_t id : s.stung)
            for (const auto& tower : s.towers)
                for (const auto& floor : tower.floors)
                    for (const auto& u : floor.units)
                        if (u.id == id && u.alive) v.poison.push_back(Unit(u.type, u.strength, 0, false));
        std::sort(v.poison.begin(), v.poison.end());
        v.captive = s.mine == 0 ? s.captive : -1;
        for (const auto& floor : s.towers[size_t(s.mine)].floors) {
            std::vector<std::string> items;
            for (const auto& u : floor.units) items.push_back(Unit(u.type, u.strength, 0, false));
            v.mine.push_back(items);
        }
        for (size_t t = size_t(s.front); t < s.towers.size(); ++t) {
            TowerView tower;
            tower.cleared = s.towers[t].cleared;
            const auto& floors = s.towers[t].floors;
            for (size_t f = 0; f < floors.size(); ++f) {
                FloorView floor;
                floor.locked = int(f) >= solver::BattleModel::kLockFloor;
                for (const auto& u : floors[f].units)
                    floor.units.push_back(Unit(u.type, u.strength, u.kind == solver::Kind::SHIELD ? u.shield : 0, u.sleeping));
                tower.floors.push_back(floor);
            }
            v.towers.push_back(tower);
        }
        return v;
    }

    static BattleView OfScene() {
        BattleView v;
        GameController* gc = GameController::Instance();
        Player* hero = gc ? gc->Hero() : nullptr;
        if (!gc || !hero) {
            v.over = true;
            return v;
        }
        v.hero = hero->strength;
        v.armor = hero->armor;
        v.pet = hero->GetPet() ? hero->GetPet()->strength : -1;
        v.won = hero->IsAlive && (gc->Won() || gc->ComingSoonShown());
        v.over = !hero->IsAlive || v.won;
        if (auto* control = hero->GetComponent<EffectControl>())
            for (const auto& data : control->effectDatas)
                if (Entity* source = data.source.Get(); source && source->IsAlive)
                    v.poison.push_back(Unit(source->entityType, source->strength, 0, false));
        std::sort(v.poison.begin(), v.poison.end());
        if (Tower* mine = gc->MyTower())
            for (auto& fr : mine->floors) {
                std::vector<std::string> items;
                if (Floor* f = fr.Get()) {
                    if (f->HasNPC()) v.captive = mine->IndexOf(f);
                    for (Entity* e : f->Enemies()) items.push_back(Unit(e->entityType, e->strength, 0, false));
                }
                v.mine.push_back(items);
            }
        for (auto& t : gc->EnemyTowers()) {
            TowerView tower;
            if (Tower* tw = t.Get()) {
                tower.cleared = tw->CompletedFloor();
                for (auto& fr : tw->floors) {
                    FloorView floor;
                    if (Floor* f = fr.Get()) {
                        floor.locked = f->IsLocked();
                        for (Entity* e : f->Enemies()) {
                            auto* shielded = dynamic_cast<EnemyShield*>(e);
                            auto* ranged = dynamic_cast<RangeEnemy*>(e);
                            auto* boss = dynamic_cast<BossEntity*>(e);
                            const bool asleep = (ranged && ranged->IsSleeping()) || (boss && boss->IsSleeping());
                            floor.units.push_back(Unit(e->entityType, e->strength, shielded ? shielded->shield : 0, asleep));
                        }
                    }
                    tower.floors.push_back(floor);
                }
            }
            v.towers.push_back(tower);
        }
        return v;
    }

    std::string Describe() const {
        std::string out = std::string(Outcome()) + ", hero " + std::to_string(hero) + " armour " + std::to_string(armor) + " pet " +
                          std::to_string(pet);
        if (!poison.empty()) {
            out += " poisoned by";
            for (const auto& p : poison) out += " [" + p + "]";
        }
        out += " | mine";
        if (captive >= 0) out += " (captive on " + std::to_string(captive) + ")";
        for (const auto& f : mine) {
            out += " [";
            for (size_t i = 0; i < f.size(); ++i) out += (i ? ", " : "") + f[i];
            out += "]";
        }
        for (const auto& t : towers) {
            out += " | cleared " + std::to_string(t.cleared);
            for (const auto& f : t.floors) {
                out += f.locked ? " locked[" : " [";
                for (size_t i = 0; i < f.units.size(); ++i) out += (i ? ", " : "") + f.units[i];
                out += "]";
            }
        }
        return out;
    }
};

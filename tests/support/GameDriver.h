/*
 * Puts the real battle scene and the solver's model into one comparable form. GameDriver::Start
 * loads a sheet and builds the scene, Play sends one touch and runs the engine until the turn has
 * settled, and View copies the scene into a BattleView; BattleView::Of builds the same from a
 * solver state. Start has to succeed before taps are played. The controller is looked up again
 * after frames have run, since it may be gone by then.
 */
#pragma once
// Plays taps on the real battle scene, one turn at a time, as `simulate` does, and reads
// the state the battle model keeps, so the two can be compared turn by turn.

#include <string>
#include <vector>

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PreferenceStore.h"
#include "engine/audio/Audio.h"
#include "foundation/Utils.h"
#include "level/LevelController.h"
#include "solver/BattleModel.h"
#include "tools/SimulateTool.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/PetDragon.h"
#include "world/Player.h"
#include "world/Tower.h"

// Holds plain copies and no pointers into the scene, so a view stays valid after the game has
// moved on.
struct BattleView {
    bool over = false;
    bool won = false;
    int hero = 0;
    int armor = 0;
    // -1 means no pet, on both sides.
    int pet = -1;
    // Enemy towers still standing, nearest first; floors bottom first; "TYPE strength" each.
    std::vector<std::vector<std::vector<std::string>>> towers;

    static std::string Unit(EntityType type, int strength) { return std::string(ToString(type)) + " " + std::to_string(strength); }

    static BattleView Of(const solver::State& s) {
        BattleView v;
        v.won = s.won;
        // A battle is over when it is won or the hero is dead, so over without won is a loss.
        v.over = s.won || !s.alive;
        v.hero = s.hero;
        v.armor = s.armor;
        v.pet = s.hasPet ? s.pet : -1;
        // Starts at the front tower and skips those already beaten: with front at 1 and three
        // towers, the view holds two, and its first is the one being fought.
        for (size_t t = size_t(s.front); t < s.towers.size(); ++t) {
            std::vector<std::vector<std::string>> floors;
            for (const auto& f : s.towers[t].floors) {
                std::vector<std::string> units;
                for (const auto& u : f.units) units.push_back(Unit(u.type, u.strength));
                floors.push_back(units);
            }
            v.towers.push_back(floors);
        }
        return v;
    }

    std::string Describe() const {
        std::string out = "hero " + std::to_string(hero) + " armour " + std::to_string(armor) + " pet " + std::to_string(pet);
        for (const auto& t : towers) {
            out += " |";
            for (const auto& f : t) {
                out += " [";
                for (size_t i = 0; i < f.size(); ++i) out += (i ? ", " : "") + f[i];
                out += "]";
            }
        }
        return out;
    }
    // Leaves out over and won, which a caller has to compare separately.
    bool SameState(const BattleView& o) const { return hero == o.hero && armor == o.armor && pet == o.pet && towers == o.towers; }
};

class GameDriver {
public:
    // Clears the scene before sound synthesis is put back, so nothing left in it can play in
    // between.
    ~GameDriver() {
        engine::Engine::Get().Reset();
        engine::Audio::SetSynthesisEnabled(synthesis);
    }

    bool Start(const std::string& sheet, int level) {
        engine::Audio::SetSynthesisEnabled(false);
        engine::PreferenceStore::Get().CloseToMemory();
        std::string error;
        // The level data is replaced before the scene is built, because the scene is given only a
        // level number. A sheet that is refused ends the start here.
        if (!LevelController::ReplaceLevelDatas(sheet, nullptr, &error)) return false;
        // The same seed at each start, so a failing order of taps can be played again with the
        // same draws.
        Utils::Seed(7);
        auto& eng = engine::Engine::Get();
        eng.Reset();
        BattleSceneOptions options;
        options.startLevel = level;
        BuildBattleScene(options);
        // The level appears only after some frames, so this polls for it, for up to 30 seconds,
        // and allows for a controller that does not exist yet.
        bool built = eng.RunUntil([] {
            auto* gc = GameController::Instance();
            return gc && gc->HasLevel();
        }, 30.f);
        if (!built) return false;
        // Lets the opening overview pass before the first tap.
        eng.RunFor(BattleSceneOptions::kOverviewSeconds);
        return true;
    }

    // False when the game does not accept the tap.
    bool Play(const solver::Tap& tap, bool waitAfter) {
        auto& eng = engine::Engine::Get();
        SimulateProceed();  // a codex popup is closed as a player would
        GameController* gc = GameController::Instance();
        if (!gc) return false;
        // A tap names only a side and a floor: on the enemy side it always means the front tower.
        // With no tower or no such floor the tap is refused.
        Tower* tower = tap.mine ? gc->myTower.Get() : (gc->enemyTowers.empty() ? nullptr : gc->enemyTowers.front().Get());
        Floor* floor = tower ? tower->GetFloor(tap.floor) : nullptr;
        if (!floor) return false;
        // A touch may land without being taken as a move, so the count before and after tells
        // whether the game accepted it.
        int before = gc->AcceptedTaps();
        auto point = SimulateTouchPoint(floor);
        if (!point) return false;
        engine::Input::Tap({point->first, point->second});
        eng.RunFrames(1);
        gc = GameController::Instance();
        if (!gc || gc->AcceptedTaps() == before) return false;
        // The turn has settled when the fight stops, the battle is decided or the controller is
        // gone.
        eng.RunUntil([] {
            auto* g = GameController::Instance();
            return !g || Terminal(*g) || !g->IsFighting();
        }, 120.f);
        // Some effects land after the fight has ended; the caller asks for this extra time when
        // the model says the turn needs it.
        if (waitAfter) eng.RunFor(1.5f);
        return true;
    }

    BattleView View() const {
        BattleView v;
        GameController* gc = GameController::Instance();
        Player* hero = gc ? gc->player.Get() : nullptr;
        // Without a controller or a hero there is nothing to read, so the view says over and not
        // won, with the other fields at their defaults.
        if (!gc || !hero) {
            v.over = true;
            return v;
        }
        v.hero = hero->strength;
        v.armor = hero->armor;
        v.pet = hero->GetPet() ? hero->GetPet()->strength : -1;
        // Either ending counts as a win, but only with a living hero: a blast that lands after the
        // last floor is cleared can still make it a loss.
        v.won = hero->IsAlive && (gc->Won() || gc->ComingSoonShown());
        v.over = !hero->IsAlive || v.won;
        for (auto& t : gc->enemyTowers) {
            std::vector<std::vector<std::string>> floors;
            // A tower or floor that no longer exists still adds an empty list, so the ones after
            // it keep their positions.
            if (Tower* tower = t.Get())
                for (auto& fr : tower->floors) {
                    std::vector<std::string> units;
                    if (Floor* f = fr.Get())
                        for (Entity* e : f->Enemies()) units.push_back(BattleView::Unit(e->entityType, e->strength));
                    floors.push_back(units);
                }
            v.towers.push_back(floors);
        }
        return v;
    }

private:
    static bool Terminal(GameController& gc) {
        Player* hero = gc.player.Get();
        return gc.Won() || gc.ComingSoonShown() || !hero || !hero->IsAlive;
    }
    // Read when the driver is created, before Start switches synthesis off, so the destructor can
    // restore it.
    bool synthesis = engine::Audio::SynthesisEnabled();
};

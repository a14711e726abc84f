/*
 * Replaces the battle's level in two stages: everything of the old one is torn down at once, and
 * the new one is built a few frames later from the level controller's current record. Loading and
 * restarting both stop the running turn and its tweens first, then meet in ResetAndInitGame, which
 * schedules InitLevel. What is built is stored in the controller's battle field, which the turn
 * plays on and the next teardown empties. Callbacks that run later hold a Ref to the
 * GameController and come back through it, so they do nothing once it is gone.
 */
#include "battle/LevelLife.h"

#include <algorithm>

#include "battle/GameController.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "foundation/Utils.h"
#include "level/LevelController.h"
#include "meta/NPC.h"
#include "meta/NPCData.h"
#include "meta/ResourceController.h"
#include "presentation/BGController.h"
#include "presentation/BloodEffectController.h"
#include "presentation/CameraController.h"
#include "presentation/Intro.h"
#include "presentation/MinusStrengthText.h"
#include "presentation/PopupLose.h"
#include "presentation/PriestBuffEffectController.h"
#include "presentation/SoundController.h"
#include "presentation/TimeController.h"
#include "presentation/VictoryCelebration.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/PetDragon.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Node;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

namespace {
// Added to a world position: a hero point at x 1.0 puts the captive at x 0.6.
const Vec3 kCaptiveOffset{-0.4f, 0.f, 0.f};
}  // namespace

// KillAll has to come before ResetAndInitGame, because the rebuild is itself a delayed call of
// Tween and would be dropped with the rest. The level enter events go out while the new level is
// still waiting to be built, so they cannot count on its towers or hero.
void LevelLife::LoadNewLevel() {
    if (auto* t = TimeController::Instance()) t->Reset();
    owner_.Outcome().Reset();
    owner_.turns_.Cancel();  // the level goes, and the turn in progress with it
    Tween::KillAll(false);
    ResetAndInitGame();
    if (auto* p = owner_.Screens().popupLose.Get()) p->Hide();
    if (auto* v = owner_.Screens().victory.Get()) v->Hide();
    owner_.SetIsFighting(false, 0.f);
    if (auto* bg = BGController::Instance()) bg->UpdateBG();
    if (auto* buffs = PriestBuffEffectController::Instance()) buffs->ClearEffect();
    if (auto* blood = BloodEffectController::Instance()) blood->HideAll();
    owner_.Outcome().SendLevelEnterEvents();
}

// The hero is destroyed separately because CreatePlayer hangs him beside the tower holder, not
// under it, so destroying the holder's children does not reach him. His node has to be read before
// the field is cleared.
void LevelLife::RemoveAllOldLevel() {
    BattleField& field = owner_.field_;
    if (Node* holder = towerHolder.Get()) Utils::DestroyAllChild(holder);
    if (Player* p = field.player.Get()) Node::Destroy(p->GetNode());
    field.Clear();
    owner_.model_.Clear();
    hasLevel_ = false;
}

void LevelLife::ResetAndInitGame() {
    RemoveAllOldLevel();
    // The wait is kRebuildFrames times the length of the current frame, so it is a time and not a
    // true frame count: at 1/60 s a frame it is about 0.083 s. A frame time of zero would give no
    // wait at all, hence the 1/60 fallback.
    float frame = engine::Time::unscaledDeltaTime > 0.f ? engine::Time::unscaledDeltaTime : 1.f / 60.f;
    Ref<GameController> self(&owner_);
    Tween::DelayedCall(float(kRebuildFrames) * frame, [self] {
        GameController* gc = self.Get();
        if (!gc) return;
        LevelLife& level = gc->Level();
        // Cleared before the record is looked up, so a missing record still leaves Restart usable.
        level.isRestarting_ = false;
        LevelController* lc = LevelController::Instance();
        const LevelData* data = lc ? lc->GetCurrentLevelData() : nullptr;
        if (!data) {
            engine::Log::Error("No level record for level {}", lc ? lc->CurrentLevel() : 0);
            return;
        }
        level.InitLevel(*data);
        if (auto* i = gc->Screens().intro.Get()) i->Show(nullptr);
        if (auto* cam = CameraController::Instance()) cam->Reset();
        MinusStrengthText::Clean();
    });
}

// startPos is both read and advanced: with a distance of 2.5 the towers stand at x 0, 2.5, 5 and
// so on. A template that fails to instantiate returns null before the advance, so it leaves no gap
// in the row.
Tower* LevelLife::CreateNewTower(float& startPos, const std::string& templateName) {
    Node* holder = towerHolder.Get();
    Tower* tower = engine::Prefabs::InstantiateWith<Tower>(templateName, holder, "Tower");
    if (!tower) return nullptr;
    Node* node = tower->GetNode();
    node->SetLocalPosition({startPos, 0.f, 0.f});
    Ref<GameController> self(&owner_);
    Ref<Tower> towerRef(tower);
    tower->SetOnCompleteTowerCallback([self, towerRef] {
        GameController* gc = self.Get();
        if (!gc) return;
        // Only the attackable enemy tower conquers; collecting every item of the hero's own
        // tower must not count as clearing it.
        const auto& enemies = gc->EnemyTowers();
        // The list is read when the tower completes, not when it is created, so a tower further
        // back qualifies once it has become the front one.
        if (enemies.empty() || !(enemies.front() == towerRef)) return;
        gc->OnCompleteTower();
    });
    startPos += towerDistance;
    return tower;
}

// Expects the old level to be gone already. The hero's tower comes first so that it takes x 0, and
// the enemy towers follow to its right in record order. Without a hero tower or a hero it returns
// early and HasLevel stays false.
void LevelLife::InitLevel(const LevelData& data) {
    BattleField& field = owner_.field_;
    float startPos = 0.f;
    Ref<GameController> self(&owner_);
    auto tapHandler = [self](Floor* f) {
        if (auto* gc = self.Get()) gc->OnTouchFloor(f);
    };

    Tower* mine = CreateNewTower(startPos, towerTemplate);
    if (!mine) return;
    field.myTower = mine;
    for (int i = 0; i < data.myTowerData.floorCount; ++i) {
        Floor* f = mine->AddFloorWithOutAnim();
        f->parentTower = mine;
        f->SetOnMouseUpCallback(tapHandler);
    }
    if (data.myTowerData.HasBonus) {
        for (const auto& bonus : data.myTowerData.bonusData) {
            // A floor index outside the tower costs only that item; the remaining ones are still
            // placed.
            Floor* f = mine->GetFloor(bonus.floorIndex);
            if (!f) {
                engine::Log::Warning("Item on player floor {} is outside the tower", bonus.floorIndex);
                continue;
            }
            EntityData itemData(bonus.bonusData.type, bonus.bonusData.strength, "");
            Entity* item = nullptr;
            // Items keep their own class: pets and spells are built by theirs.
            if (NameContains(itemData.type, "BONUS")) item = CreateBonusEntity(itemData);
            else item = CreateEntity(itemData);
            if (item) {
                // CreateEntity copies extend data and CreateBonusEntity does not; clearing it here
                // leaves items alike whichever built them.
                item->extendData.clear();
                f->AddEnemy(item, -1);
            }
        }
    }
    Player* hero = CreatePlayer(data.myTowerData.strength);
    if (!hero) return;
    field.player = hero;
    if (owner_.HeroDeathLosesLevel())
        hero->SetOnDieCallback([self](Entity*) {
            if (auto* gc = self.Get()) gc->Outcome().OnPlayerDie();
        });
    // A start index past the top lands on the top floor: 5 in a tower of 3 floors becomes 2. With
    // no floors the upper bound is held at 0, since std::clamp needs a low bound that is not above
    // the high one.
    int start = std::clamp(data.myTowerData.startIndex, 0, std::max(0, mine->FloorCount() - 1));
    if (Floor* startFloor = mine->GetFloor(start)) {
        field.lastMyFloor = startFloor;
        startFloor->AddPlayer(hero, true);
    }
    mine->faction = Faction::PLAYER;
    mine->OnCompleteInit();

    field.enemyTowers.clear();
    // Taken from the record's strengths, so 5, 12 and 8 give 12, and an occupant that could not be
    // created still counts. A level without occupants passes on -1.
    int maxStrength = -1;
    for (const auto& towerData : data.enemyTowerDatas) {
        Tower* tower = CreateNewTower(startPos, enemyTowerTemplate);
        if (!tower) continue;
        tower->faction = Faction::ENEMY;
        // Record order is also distance order, which makes front() the tower nearest the hero, the
        // one the completion callback accepts.
        field.enemyTowers.push_back(tower);
        for (const auto& floorData : towerData.floorDatas) {
            Floor* f = tower->AddFloorWithOutAnim();
            f->parentTower = tower;
            f->SetOnMouseUpCallback(tapHandler);
            for (const auto& e : floorData.enemyDatas) {
                maxStrength = std::max(maxStrength, e.strength);
                if (Entity* occupant = owner_.CreateLevelOccupant(e)) f->AddEnemy(occupant, -1);
            }
        }
        tower->OnCompleteInit();
    }
    owner_.InitNPCData();
    if (auto* blood = BloodEffectController::Instance()) blood->SetMaxStrength(maxStrength);
    // Built after InitNPCData because the model asks the controller whether there is a captive.
    if (owner_.KeepsBattleModel()) owner_.model_.Build(owner_, data);
    hasLevel_ = true;
}

// Does nothing without a record, a template name or a second floor (index 1), so a hero tower of
// one floor simply has no captive.
void LevelLife::PlaceCaptive(const NPCData* data) {
    BattleField& field = owner_.field_;
    if (!data || data->npcTemplate.empty()) return;
    Floor* second = field.myTower.Get() ? field.myTower.Get()->GetFloor(1) : nullptr;
    if (!second) return;
    NPC* captive = engine::Prefabs::InstantiateWith<NPC>(data->npcTemplate, second->GetNode(), "NPC");
    if (!captive) return;
    captive->Load(*data);
    field.npc = captive;
    second->AddNPC(captive);
    // The captive stands left of the floor's hero point; a hero on this floor stands right of it.
    Node* point = second->playerPosition.Get();
    Vec3 at = point ? point->Position() : second->GetNode()->Position();
    // Set after AddNPC, so this position is the one that stands.
    captive->GetNode()->SetPosition(at + kCaptiveOffset);
}

// The resource table names the template first; a kind it has no entry for falls back to "Entity/"
// plus the type's name. The result is null when no T comes of the template, and callers must check
// for it. Extend data is left to CreateEntity.
template <class T> T* LevelLife::CreateFamily(const EntityData& data, Faction faction) {
    std::string templateName;
    if (ResourceController* rc = ResourceController::Instance()) templateName = rc->resourceDefineSO.GetEntityTemplate(data.type);
    if (templateName.empty()) templateName = "Entity/" + std::string(ToString(data.type));
    T* entity = engine::Prefabs::InstantiateWith<T>(templateName, towerHolder.Get(), "class its kind needs");
    if (!entity) return nullptr;
    entity->entityType = data.type;
    entity->SetFaction(faction);
    entity->strength = data.strength;
    entity->originStrength = data.strength;
    return entity;
}

Enemy* LevelLife::CreateEnemy(const EntityData& d) { return CreateFamily<Enemy>(d, Faction::ENEMY); }
BonusEntity* LevelLife::CreateBonusEntity(const EntityData& d) { return CreateFamily<BonusEntity>(d, Faction::BONUS); }
PetDragon* LevelLife::CreatePetEntity(const EntityData& d) { return CreateFamily<PetDragon>(d, Faction::PET); }
SpellStarStrike* LevelLife::CreateSpell(const EntityData& d) { return CreateFamily<SpellStarStrike>(d, Faction::SPELL); }

// The first match in the type's name decides, in the order BONUS, PET, SPELL; a name with none of
// them becomes an enemy.
Entity* LevelLife::CreateEntity(const EntityData& data) {
    Entity* e = nullptr;
    if (NameContains(data.type, "BONUS")) e = CreateBonusEntity(data);
    else if (NameContains(data.type, "PET")) e = CreatePetEntity(data);
    else if (NameContains(data.type, "SPELL")) e = CreateSpell(data);
    else e = CreateEnemy(data);
    if (e) e->extendData = data.extendData;
    return e;
}

// Parented to the holder's parent, which is why RemoveAllOldLevel has to destroy the hero by
// himself.
Player* LevelLife::CreatePlayer(int strength) {
    Player* hero = engine::Prefabs::InstantiateWith<Player>(
        playerTemplate, towerHolder.Get() ? towerHolder.Get()->GetParent() : nullptr, "Player");
    if (!hero) return nullptr;
    hero->SetFaction(Faction::PLAYER);
    hero->strength = strength;
    hero->originStrength = strength;
    return hero;
}

// The flag stays up through the intro's closing and the rebuild delay, and falls in
// ResetAndInitGame's delayed call, so repeated presses start one rebuild.
void LevelLife::Restart() {
    if (isRestarting_) return;
    isRestarting_ = true;
    RestartLevel();
}

void LevelLife::RestartLevel() {
    owner_.turns_.Cancel();  // the level goes, and the turn in progress with it
    Tween::KillAll(false);
    // The rebuilt level starts unwon: a last tower that fell to a blast that also killed the hero
    // must not hand the level to the next exchange.
    owner_.Outcome().ForgetWin();
    if (auto* buffs = PriestBuffEffectController::Instance()) buffs->ClearEffect();
    if (auto* blood = BloodEffectController::Instance()) blood->HideAll();
    if (auto* t = TimeController::Instance()) t->Reset();
    if (auto* s = SoundController::Instance()) s->ResumeBGM();
    if (auto* p = owner_.Screens().popupLose.Get()) p->Hide();
    if (auto* v = owner_.Screens().victory.Get()) v->Hide();
    owner_.SetIsFighting(false, 0.f);
    Ref<GameController> self(&owner_);
    auto rebuild = [self] {
        if (auto* gc = self.Get()) gc->Level().ResetAndInitGame();
    };
    // With an intro the old level stays in place until Close runs the callback; without one the
    // teardown happens right here.
    if (auto* i = owner_.Screens().intro.Get()) i->Close(rebuild);
    else rebuild();
    owner_.Outcome().SendLevelEnterEvents();
}

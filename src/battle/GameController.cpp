#include "battle/GameController.h"

#include <memory>

#include "battle/TapFeedback.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "foundation/Utils.h"
#include "level/LevelController.h"
#include "meta/NPC.h"
#include "meta/PopupEnemyInfo.h"
#include "meta/ResourceController.h"
#include "presentation/BloodEffectController.h"
#include "presentation/CameraController.h"
#include "services/AdMediationManager.h"
#include "world/EffectControl.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Node;
using engine::Ref;
using engine::Tween;

void GameController::Awake() {
    Singleton<GameController>::Awake();
    BattleContext::Register(this, this);
}

void GameController::Start() {
    if (auto* codex = screens_.popupEnemyInfo.Get()) codex->Init();
    AdMediationManager::Initialize();
}

void GameController::ShowNewEnemyInfo() {
    if (auto* codex = screens_.popupEnemyInfo.Get()) codex->CheckToShowNewEnemyInfo();
}

void GameController::OnDestroy() { BattleContext::Unregister(this); }

void GameController::OnApplicationPause(bool paused) { engine::Time::timeScale = paused ? 0.f : 1.f; }

Tower* GameController::FirstEnemyTower() {
    return field_.enemyTowers.empty() ? nullptr : field_.enemyTowers.front().Get();
}

Player* GameController::Hero() { return field_.player.Get(); }

Tower* GameController::MyTower() const { return field_.myTower.Get(); }

Floor* GameController::LastMyFloor() const { return field_.lastMyFloor.Get(); }

NPC* GameController::Captive() const { return field_.npc.Get(); }

const NPCData* GameController::GetNPCData() {
    ResourceController* rc = ResourceController::Instance();
    LevelController* lc = LevelController::Instance();
    return rc ? rc->GetNPCData(lc ? lc->CurrentLevel() : 0) : nullptr;
}

void GameController::InitNPCData() { level_.PlaceCaptive(GetNPCData()); }

Floor* GameController::AddFloorForPlayerTower() {
    Tower* mine = field_.myTower.Get();
    if (!mine) return nullptr;
    Floor* f = mine->AddFloor();
    Ref<GameController> self(this);
    f->SetOnMouseUpCallback([self](Floor* fl) {
        if (auto* gc = self.Get()) gc->OnTouchFloor(fl);
    });
    f->parentTower = mine;
    return f;
}

// --- turn resolution ------------------------------------------------------------------------------

void GameController::SetIsFighting(bool fighting, float delay) {
    if (delay <= 0.f) {
        isFighting = fighting;
        return;
    }
    Ref<GameController> self(this);
    Tween::DelayedCall(delay, [self, fighting] {
        if (auto* gc = self.Get()) gc->isFighting = fighting;
    });
}

GameController::TapVerdict GameController::JudgeTap(const Floor* floor) const {
    if (!floor) return TapVerdict::NONE;
    Tower* tower = floor->parentTower.Get();
    bool onMine = tower && tower == field_.myTower.Get();
    if (!onMine && floor->CurrentIndexInTower() >= floor->lockWhenHigherFloor) return TapVerdict::LOCKED;
    Player* hero = field_.player.Get();
    if (isFighting || !hero || !hero->IsAlive) return TapVerdict::BUSY;
    // Nothing is played under the coming-soon panel.
    if (ComingSoonPanelUp()) return TapVerdict::BUSY;
    // Only the hero's tower and the nearest enemy tower take part; a tower already conquered
    // and left behind does not.
    if (!onMine && (field_.enemyTowers.empty() || field_.enemyTowers.front().Get() != tower)) return TapVerdict::FARTHER_TOWER;
    return TapVerdict::ACCEPTED;
}

std::vector<Entity*> GameController::EnemyTowerOccupants() const {
    std::vector<Entity*> all;
    for (const auto& towerRef : field_.enemyTowers)
        if (Tower* tower = towerRef.Get())
            for (auto& floorRef : tower->floors)
                if (Floor* floor = floorRef.Get())
                    for (Entity* e : floor->Enemies()) all.push_back(e);
    return all;
}

bool GameController::IsPlayableFloor(const Floor* floor) const {
    if (!floor || ComingSoonPanelUp()) return false;
    Tower* tower = floor->parentTower.Get();
    if (tower && tower == field_.myTower.Get()) return true;
    if (floor->CurrentIndexInTower() >= floor->lockWhenHigherFloor) return false;
    return !field_.enemyTowers.empty() && field_.enemyTowers.front().Get() == tower;
}

void GameController::OnTouchFloor(Floor* floor) {
    if (!floor) return;
    if (Utils::IsMouseOverUI()) return;
    TapVerdict verdict = JudgeTap(floor);
    if (verdict != TapVerdict::ACCEPTED) {
        // A tap that does not count changes nothing; it only shows why.
        if (verdict == TapVerdict::LOCKED) TapFeedback::ShakeLock(floor);
        else if (verdict == TapVerdict::FARTHER_TOWER && !field_.enemyTowers.empty())
            TapFeedback::NudgeTower(field_.enemyTowers.front().Get());
        return;
    }
    Tower* tower = floor->parentTower.Get();
    bool onMine = tower && tower == field_.myTower.Get();
    if (onMine) field_.lastMyFloor = floor;
    ++acceptedTaps;
    SetIsFighting(true, 0.f);
    VisitFloor(floor);
}

void GameController::VisitFloor(Floor* floor) {
    Player* hero = field_.player.Get();
    if (!hero) return;
    // The player may have panned to look at a farther tower: the turn plays where the hero is.
    if (auto* cam = CameraController::Instance()) cam->ShowTowersInPlay();
    if (hero->GetCurrentFloor() == floor) {
        BattleStep(floor);
        return;
    }
    if (NPC* captive = field_.npc.Get()) captive->HideText();
    Ref<GameController> self(this);
    Ref<Floor> target(floor);
    hero->JumpToFloor(floor, [self, target] {
        GameController* gc = self.Get();
        Floor* f = target.Get();
        if (gc && f) gc->BattleStep(f);
    });
}

void GameController::BattleStep(Floor* floor) {
    Player* hero = field_.player.Get();
    if (!hero) return;
    floor->AddPlayer(hero, true);
    Ref<GameController> self(this);
    Ref<Floor> fought(floor);
    floor->Combat([self, fought] {
        GameController* gc = self.Get();
        if (gc) gc->OnExchangeEnd(fought.GetEvenIfDestroying());
    });
}

void GameController::AfterExchange(Floor* floor) {
    Player* hero = field_.player.Get();
    if (!hero || !hero->IsAlive) return;  // the hero's death callback runs the loss
    if (outcome_.Completed()) {
        outcome_.DoWin();
        return;
    }
    if (outcome_.TakeComingSoonDue()) outcome_.ShowComingSoon();  // the turn goes on behind the panel
    Ref<GameController> self(this);
    Tower* mine = field_.myTower.Get();
    BloodEffectController* blood = BloodEffectController::Instance();
    if (floor == field_.lastMyFloor.Get() || (mine && mine->ContainsFloor(floor))) {
        if (blood) blood->MoveBloodToPlayer();
        hero->AddStrengthAfterJump([self] {
            if (auto* gc = self.Get()) gc->SetIsFighting(false, 0.f);
        });
        return;
    }
    Ref<Floor> fought(floor);
    field_.lastMyFloor = mine ? mine->GetAvailableJumpbackFloor() : nullptr;
    if (blood) blood->MoveBloodToPlayer();
    hero->JumpBackToFloor(field_.lastMyFloor.Get(), [self, fought] {
        GameController* gc = self.Get();
        if (!gc) return;
        Player* p = gc->Field().player.Get();
        Floor* home = gc->Field().lastMyFloor.Get();
        if (!p) return;
        if (home) home->AddPlayer(p, false);
        auto trigger = std::make_shared<bool>(false);
        Floor* f = fought.Get();
        Tower* mineNow = gc->Field().myTower.Get();
        if (f && !(mineNow && mineNow->ContainsFloor(f)) && f->IsEmpty()) {
            *trigger = true;
            if (Tower* owner = f->parentTower.Get()) {
                owner->RemoveFloor(f, [self] {
                    GameController* g = self.Get();
                    if (!g) return;
                    g->EnemyActionAfterMCJumpBack([self] {
                        if (auto* g2 = self.Get()) g2->SetIsFighting(false, 0.f);
                    });
                });
            }
            gc->AddFloorForPlayerTower();
        }
        p->AddStrengthAfterJump([self, trigger] {
            GameController* g = self.Get();
            if (!g) return;
            if (Player* hero2 = g->Field().player.Get())
                if (auto* effects = hero2->GetComponent<EffectControl>()) effects->_Update();
            if (*trigger) return;
            g->EnemyActionAfterMCJumpBack([self] {
                if (auto* g2 = self.Get()) g2->SetIsFighting(false, 0.f);
            });
        });
    });
}

void GameController::EnemyActionAfterMCJumpBack(Action callback) {
    if (field_.enemyTowers.empty() || !field_.enemyTowers.front().Get()) {
        if (callback) callback();
        return;
    }
    std::vector<Ref<Enemy>> reacting;
    Tower* nearest = field_.enemyTowers.front().Get();
    for (auto& fr : nearest->floors)
        if (Floor* f = fr.Get())
            for (Entity* e : f->Enemies())
                if (auto* enemy = dynamic_cast<Enemy*>(e)) reacting.push_back(enemy);
    if (reacting.empty()) {
        if (callback) callback();
        return;
    }
    auto done = std::make_shared<size_t>(0);
    const size_t total = reacting.size();
    auto shared = std::make_shared<Action>(std::move(callback));
    for (auto& ref : reacting) {
        // Each reaction counts once, even if it were to call back twice.
        auto counted = std::make_shared<bool>(false);
        auto countOne = [done, total, shared, counted] {
            if (*counted) return;
            *counted = true;
            if (++*done == total && *shared) (*shared)();
        };
        if (Enemy* e = ref.Get()) e->ActionAfterMCJumpBack(countOne);
        else countOne();
    }
}

void GameController::OnCompleteTower() {
    if (field_.enemyTowers.size() == 1) {
        outcome_.OnLastTowerFell();
        return;
    }
    if (field_.enemyTowers.empty()) return;
    field_.myTower = field_.enemyTowers.front();
    field_.enemyTowers.erase(field_.enemyTowers.begin());
    if (auto* cam = CameraController::Instance()) {
        cam->OnCompleteATower();
        cam->MoveRight();
    }
    isFighting = true;
}


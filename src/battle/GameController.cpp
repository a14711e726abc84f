#include "battle/GameController.h"

#include "battle/DesignSheet.h"
#include "battle/LogCanvas.h"

#include <memory>

#include "battle/TapFeedback.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/render/ParticleSystem.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Utils.h"
#include "level/LevelController.h"
#include "meta/ResourceController.h"
#include "presentation/BGController.h"
#include "presentation/BloodEffectController.h"
#include "presentation/CameraController.h"
#include "world/EffectControl.h"
#include "presentation/Intro.h"
#include "presentation/MinusStrengthText.h"
#include "presentation/PopupLose.h"
#include "presentation/PriestBuffEffectController.h"
#include "presentation/SkeletonAnimator.h"
#include "presentation/SoundController.h"
#include "presentation/TimeController.h"
#include "presentation/VictoryCelebration.h"
#include "meta/NPC.h"
#include "meta/PopupEnemyInfo.h"
#include "meta/PopupSkin.h"
#include "meta/NPCData.h"
#include "services/AdMediationManager.h"
#include "engine/Localization.h"
#include "services/AppOpenAdManager.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TrackingKey.h"
#include "services/TrackingManager.h"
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
const Vec3 kCaptiveOffset{-0.4f, 0.f, 0.f};

int CurrentLevelNumber() {
    LevelController* lc = LevelController::Instance();
    return lc ? lc->CurrentLevel() : 0;
}
}  // namespace

void GameController::Awake() {
    Singleton<GameController>::Awake();
    BattleContext::Register(this, this);
}

void GameController::Start() {
    if (auto* codex = popupEnemyInfo.Get()) codex->Init();
    AdMediationManager::Initialize();
}

void GameController::ShowNewEnemyInfo() {
    if (auto* codex = popupEnemyInfo.Get()) codex->CheckToShowNewEnemyInfo();
}

void GameController::OnDestroy() { BattleContext::Unregister(this); }

Player* GameController::Hero() { return player.Get(); }

Tower* GameController::FirstEnemyTower() {
    return enemyTowers.empty() ? nullptr : enemyTowers.front().Get();
}

void GameController::OnApplicationPause(bool paused) { engine::Time::timeScale = paused ? 0.f : 1.f; }

// --- level setup ---------------------------------------------------------------------------

void GameController::LoadNewLevel() {
    if (auto* t = TimeController::Instance()) t->Reset();
    completed = false;
    won = false;
    comingSoonShown = false;
    comingSoonPending = false;
    Tween::KillAll(false);
    ResetAndInitGame();
    if (auto* p = popupLose.Get()) p->Hide();
    if (auto* v = victory.Get()) v->Hide();
    SetIsFighting(false, 0.f);
    if (auto* bg = BGController::Instance()) bg->UpdateBG();
    if (auto* buffs = PriestBuffEffectController::Instance()) buffs->ClearEffect();
    if (auto* blood = BloodEffectController::Instance()) blood->HideAll();
    SendLevelEnterEvents();
}

void GameController::RemoveAllOldLevel() {
    if (Node* holder = towerHolder.Get()) Utils::DestroyAllChild(holder);
    if (Player* p = player.Get()) Node::Destroy(p->GetNode());
    player = nullptr;
    myTower = nullptr;
    enemyTowers.clear();
    lastMyFloor = nullptr;
    npc = nullptr;
    hasLevel = false;
}

void GameController::ResetAndInitGame() {
    RemoveAllOldLevel();
    float frame = engine::Time::unscaledDeltaTime > 0.f ? engine::Time::unscaledDeltaTime : 1.f / 60.f;
    Ref<GameController> self(this);
    Tween::DelayedCall(float(kRebuildFrames) * frame, [self] {
        GameController* gc = self.Get();
        if (!gc) return;
        gc->isRestarting = false;
        LevelController* lc = LevelController::Instance();
        const LevelData* data = lc ? lc->GetCurrentLevelData() : nullptr;
        if (!data) {
            engine::Log::Error("No level record for level {}", CurrentLevelNumber());
            return;
        }
        gc->InitLevel(*data);
        if (auto* i = gc->intro.Get()) i->Show(nullptr);
        if (auto* cam = CameraController::Instance()) cam->Reset();
        MinusStrengthText::Clean();
    });
}

Tower* GameController::CreateNewTower(float& startPos, const std::string& templateName) {
    Node* holder = towerHolder.Get();
    Tower* tower = engine::Prefabs::InstantiateWith<Tower>(templateName, holder, "Tower");
    if (!tower) return nullptr;
    Node* node = tower->GetNode();
    node->SetLocalPosition({startPos, 0.f, 0.f});
    Ref<GameController> self(this);
    Ref<Tower> towerRef(tower);
    tower->SetOnCompleteTowerCallback([self, towerRef] {
        GameController* gc = self.Get();
        if (!gc) return;
        // Only the attackable enemy tower conquers; collecting every item of the hero's own
        // tower must not count as clearing it.
        if (gc->enemyTowers.empty() || !(gc->enemyTowers.front() == towerRef)) return;
        gc->OnCompleteTower();
    });
    startPos += towerDistance;
    return tower;
}

void GameController::InitLevel(const LevelData& data) {
    float startPos = 0.f;
    Ref<GameController> self(this);
    auto tapHandler = [self](Floor* f) {
        if (auto* gc = self.Get()) gc->OnTouchFloor(f);
    };

    Tower* mine = CreateNewTower(startPos, towerTemplate);
    if (!mine) return;
    myTower = mine;
    for (int i = 0; i < data.myTowerData.floorCount; ++i) {
        Floor* f = mine->AddFloorWithOutAnim();
        f->parentTower = mine;
        f->SetOnMouseUpCallback(tapHandler);
    }
    if (data.myTowerData.HasBonus) {
        for (const auto& bonus : data.myTowerData.bonusData) {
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
                item->extendData.clear();
                f->AddEnemy(item, -1);
            }
        }
    }
    Player* hero = CreatePlayer(data.myTowerData.strength);
    if (!hero) return;
    player = hero;
    if (HeroDeathLosesLevel())
        hero->SetOnDieCallback([self](Entity*) {
            if (auto* gc = self.Get()) gc->OnPlayerDie();
        });
    int start = std::clamp(data.myTowerData.startIndex, 0, std::max(0, mine->FloorCount() - 1));
    if (Floor* startFloor = mine->GetFloor(start)) {
        lastMyFloor = startFloor;
        startFloor->AddPlayer(hero, true);
    }
    mine->faction = Faction::PLAYER;
    mine->OnCompleteInit();

    enemyTowers.clear();
    int maxStrength = -1;
    for (const auto& towerData : data.enemyTowerDatas) {
        Tower* tower = CreateNewTower(startPos, enemyTowerTemplate);
        if (!tower) continue;
        tower->faction = Faction::ENEMY;
        enemyTowers.push_back(tower);
        for (const auto& floorData : towerData.floorDatas) {
            Floor* f = tower->AddFloorWithOutAnim();
            f->parentTower = tower;
            f->SetOnMouseUpCallback(tapHandler);
            for (const auto& e : floorData.enemyDatas) {
                maxStrength = std::max(maxStrength, e.strength);
                if (Entity* occupant = CreateLevelOccupant(e)) f->AddEnemy(occupant, -1);
            }
        }
        tower->OnCompleteInit();
    }
    InitNPCData();
    if (auto* blood = BloodEffectController::Instance()) blood->SetMaxStrength(maxStrength);
    hasLevel = true;
}

const NPCData* GameController::GetNPCData() {
    ResourceController* rc = ResourceController::Instance();
    return rc ? rc->GetNPCData(CurrentLevelNumber()) : nullptr;
}

void GameController::InitNPCData() {
    const NPCData* data = GetNPCData();
    if (!data || data->npcTemplate.empty()) return;
    Floor* second = myTower.Get() ? myTower.Get()->GetFloor(1) : nullptr;
    if (!second) return;
    NPC* captive = engine::Prefabs::InstantiateWith<NPC>(data->npcTemplate, second->GetNode(), "NPC");
    if (!captive) return;
    captive->Load(*data);
    npc = captive;
    second->AddNPC(captive);
    // The captive stands left of the floor's hero point; a hero on this floor stands right of it.
    Node* point = second->playerPosition.Get();
    Vec3 at = point ? point->Position() : second->GetNode()->Position();
    captive->GetNode()->SetPosition(at + kCaptiveOffset);
}

template <class T> T* GameController::CreateFamily(const EntityData& data, Faction faction) {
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

Enemy* GameController::CreateEnemy(const EntityData& d) { return CreateFamily<Enemy>(d, Faction::ENEMY); }
BonusEntity* GameController::CreateBonusEntity(const EntityData& d) { return CreateFamily<BonusEntity>(d, Faction::BONUS); }
PetDragon* GameController::CreatePetEntity(const EntityData& d) { return CreateFamily<PetDragon>(d, Faction::PET); }
SpellStarStrike* GameController::CreateSpell(const EntityData& d) { return CreateFamily<SpellStarStrike>(d, Faction::SPELL); }

Entity* GameController::CreateEntity(const EntityData& data) {
    Entity* e = nullptr;
    if (NameContains(data.type, "BONUS")) e = CreateBonusEntity(data);
    else if (NameContains(data.type, "PET")) e = CreatePetEntity(data);
    else if (NameContains(data.type, "SPELL")) e = CreateSpell(data);
    else e = CreateEnemy(data);
    if (e) e->extendData = data.extendData;
    return e;
}

Player* GameController::CreatePlayer(int strength) {
    Player* hero = engine::Prefabs::InstantiateWith<Player>(
        playerTemplate, towerHolder.Get() ? towerHolder.Get()->GetParent() : nullptr, "Player");
    if (!hero) return nullptr;
    hero->SetFaction(Faction::PLAYER);
    hero->strength = strength;
    hero->originStrength = strength;
    return hero;
}

void GameController::Restart() {
    if (isRestarting) return;
    isRestarting = true;
    RestartLevel();
}

void GameController::HUDRestart() { Restart(); }

void GameController::RestartLevel() {
    Tween::KillAll(false);
    // The rebuilt level starts unwon: a last tower that fell to a blast that also killed the hero
    // must not hand the level to the next exchange.
    completed = false;
    won = false;
    comingSoonPending = false;
    if (auto* buffs = PriestBuffEffectController::Instance()) buffs->ClearEffect();
    if (auto* blood = BloodEffectController::Instance()) blood->HideAll();
    if (auto* t = TimeController::Instance()) t->Reset();
    if (auto* s = SoundController::Instance()) s->ResumeBGM();
    if (auto* p = popupLose.Get()) p->Hide();
    if (auto* v = victory.Get()) v->Hide();
    SetIsFighting(false, 0.f);
    Ref<GameController> self(this);
    auto rebuild = [self] {
        if (auto* gc = self.Get()) gc->ResetAndInitGame();
    };
    if (auto* i = intro.Get()) i->Close(rebuild);
    else rebuild();
    SendLevelEnterEvents();
}

Floor* GameController::AddFloorForPlayerTower() {
    Tower* mine = myTower.Get();
    if (!mine) return nullptr;
    Floor* f = mine->AddFloor();
    Ref<GameController> self(this);
    f->SetOnMouseUpCallback([self](Floor* fl) {
        if (auto* gc = self.Get()) gc->OnTouchFloor(fl);
    });
    f->parentTower = mine;
    return f;
}

void GameController::PlayJumpEffect(Vec3 worldPosition) {
    Node* effect = jumpEffect.Get();
    if (!effect) return;
    effect->SetActive(true);
    effect->SetPosition(worldPosition);
    if (auto* anim = effect->GetComponentInChildren<SkeletonAnimator>(true)) anim->SetAnimation("JumpEffect", nullptr, false, 1.f);
    else if (auto* dust = effect->GetComponentInChildren<engine::ParticleSystem>(true)) dust->Play();
}

// --- design mode ---------------------------------------------------------------------------------

void GameController::OnReloadDesignButtonClick() { DesignSheet::Reload(*this); }

void GameController::OnClearLogButtonClick() {
    if (auto* log = LogCanvas::Instance()) log->Clear();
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
    bool onMine = tower && tower == myTower.Get();
    if (!onMine && floor->CurrentIndexInTower() >= floor->lockWhenHigherFloor) return TapVerdict::LOCKED;
    Player* hero = player.Get();
    if (isFighting || !hero || !hero->IsAlive) return TapVerdict::BUSY;
    // Nothing is played under the coming-soon panel.
    if (ComingSoonPanelUp()) return TapVerdict::BUSY;
    // Only the hero's tower and the nearest enemy tower take part; a tower already conquered
    // and left behind does not.
    if (!onMine && (enemyTowers.empty() || enemyTowers.front().Get() != tower)) return TapVerdict::FARTHER_TOWER;
    return TapVerdict::ACCEPTED;
}

bool GameController::ComingSoonPanelUp() const {
    const Node* panel = comingSoonPanel.Get();
    return panel && panel->ActiveInHierarchy();
}

std::vector<Entity*> GameController::EnemyTowerOccupants() const {
    std::vector<Entity*> all;
    for (const auto& towerRef : enemyTowers)
        if (Tower* tower = towerRef.Get())
            for (auto& floorRef : tower->floors)
                if (Floor* floor = floorRef.Get())
                    for (Entity* e : floor->Enemies()) all.push_back(e);
    return all;
}

bool GameController::IsPlayableFloor(const Floor* floor) const {
    if (!floor || ComingSoonPanelUp()) return false;
    Tower* tower = floor->parentTower.Get();
    if (tower && tower == myTower.Get()) return true;
    if (floor->CurrentIndexInTower() >= floor->lockWhenHigherFloor) return false;
    return !enemyTowers.empty() && enemyTowers.front().Get() == tower;
}

void GameController::OnTouchFloor(Floor* floor) {
    if (!floor) return;
    if (Utils::IsMouseOverUI()) return;
    TapVerdict verdict = JudgeTap(floor);
    if (verdict != TapVerdict::ACCEPTED) {
        // A tap that does not count changes nothing; it only shows why.
        if (verdict == TapVerdict::LOCKED) TapFeedback::ShakeLock(floor);
        else if (verdict == TapVerdict::FARTHER_TOWER && !enemyTowers.empty())
            TapFeedback::NudgeTower(enemyTowers.front().Get());
        return;
    }
    Tower* tower = floor->parentTower.Get();
    bool onMine = tower && tower == myTower.Get();
    if (onMine) lastMyFloor = floor;
    ++acceptedTaps;
    SetIsFighting(true, 0.f);
    VisitFloor(floor);
}

void GameController::VisitFloor(Floor* floor) {
    Player* hero = player.Get();
    if (!hero) return;
    // The player may have panned to look at a farther tower: the turn plays where the hero is.
    if (auto* cam = CameraController::Instance()) cam->ShowTowersInPlay();
    if (hero->GetCurrentFloor() == floor) {
        BattleStep(floor);
        return;
    }
    if (NPC* captive = npc.Get()) captive->HideText();
    Ref<GameController> self(this);
    Ref<Floor> target(floor);
    hero->JumpToFloor(floor, [self, target] {
        GameController* gc = self.Get();
        Floor* f = target.Get();
        if (gc && f) gc->BattleStep(f);
    });
}

void GameController::BattleStep(Floor* floor) {
    Player* hero = player.Get();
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
    Player* hero = player.Get();
    if (!hero || !hero->IsAlive) return;  // the hero's death callback runs the loss
    if (completed) {
        DoWin();
        return;
    }
    if (comingSoonPending) {
        comingSoonPending = false;
        ShowComingSoon();  // the turn goes on behind the panel
    }
    Ref<GameController> self(this);
    Tower* mine = myTower.Get();
    BloodEffectController* blood = BloodEffectController::Instance();
    if (floor == lastMyFloor.Get() || (mine && mine->ContainsFloor(floor))) {
        if (blood) blood->MoveBloodToPlayer();
        hero->AddStrengthAfterJump([self] {
            if (auto* gc = self.Get()) gc->SetIsFighting(false, 0.f);
        });
        return;
    }
    Ref<Floor> fought(floor);
    lastMyFloor = mine ? mine->GetAvailableJumpbackFloor() : nullptr;
    if (blood) blood->MoveBloodToPlayer();
    hero->JumpBackToFloor(lastMyFloor.Get(), [self, fought] {
        GameController* gc = self.Get();
        if (!gc) return;
        Player* p = gc->player.Get();
        Floor* home = gc->lastMyFloor.Get();
        if (!p) return;
        if (home) home->AddPlayer(p, false);
        auto trigger = std::make_shared<bool>(false);
        Floor* f = fought.Get();
        Tower* mineNow = gc->myTower.Get();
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
            if (Player* hero2 = g->player.Get())
                if (auto* effects = hero2->GetComponent<EffectControl>()) effects->_Update();
            if (*trigger) return;
            g->EnemyActionAfterMCJumpBack([self] {
                if (auto* g2 = self.Get()) g2->SetIsFighting(false, 0.f);
            });
        });
    });
}

void GameController::EnemyActionAfterMCJumpBack(Action callback) {
    if (enemyTowers.empty() || !enemyTowers.front().Get()) {
        if (callback) callback();
        return;
    }
    std::vector<Ref<Enemy>> reacting;
    Tower* nearest = enemyTowers.front().Get();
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
    if (enemyTowers.size() == 1) {
        LevelController* lc = LevelController::Instance();
        if (lc && lc->CanNextLevel()) completed = true;
        // The last level's end waits for the exchange to end: a bomber's blast lands after its
        // death, and a hero it kills has not won.
        else comingSoonPending = true;
        return;
    }
    if (enemyTowers.empty()) return;
    myTower = enemyTowers.front();
    enemyTowers.erase(enemyTowers.begin());
    if (auto* cam = CameraController::Instance()) {
        cam->OnCompleteATower();
        cam->MoveRight();
    }
    isFighting = true;
}

void GameController::ShowComingSoon() {
    comingSoonShown = true;
    SendWinEvents();
    if (LevelController* lc = LevelController::Instance()) lc->OnShowComingSoon();
    if (Node* panel = comingSoonPanel.Get()) panel->SetActive(true);
}

void GameController::DoWin() {
    won = true;
    Ref<GameController> self(this);
    // The last kill pays out on the spot, as every other one does after the jump back: its
    // droplets fly to the hero and his number counts up; the level closes only once it shows.
    struct Closing {
        bool gainShown = false;
        bool waiting = false;  // the win step ran and waits for the gain
        std::function<void()> close;
    };
    auto closing = std::make_shared<Closing>();
    if (auto* blood = BloodEffectController::Instance()) blood->MoveBloodToPlayer();
    auto gainDone = [closing] {
        if (closing->gainShown) return;
        closing->gainShown = true;
        if (closing->waiting && closing->close) {
            auto close = std::move(closing->close);
            closing->close = nullptr;
            close();
        }
    };
    if (Player* hero = player.Get(); hero && hero->IsAlive) {
        hero->AddStrengthAfterJump(gainDone);
        // The celebration only shows; every step below keeps its own time.
        if (auto* v = victory.Get()) v->Play(hero->Position());
        Ref<Player> cheering(hero);
        Tween::DelayedCall(kCheerDelay, [cheering] {
            if (Player* p = cheering.Get()) p->Cheer();
        });
    } else {
        gainDone();
    }
    // A gain that never reports must not hold the level.
    Tween::DelayedCall(kWinGainTimeout, gainDone);
    Tween::DelayedCall(1.f, [self, closing] {
        GameController* gc = self.Get();
        if (!gc) return;
        // OnCompleteLevel
        gc->SendWinEvents();
        // The win fills the free-skin meter; the skin popup shows what it gave.
        if (auto* popup = gc->popupSkin.Get()) popup->RecordWin();
        if (auto* s = SoundController::Instance()) {
            s->PlayWinSound();
            s->PauseBGM();
        }
        // The skin reward popup follows, with the level's captive; its next-level button closes
        // the level.
        closing->close = [self] {
            GameController* g = self.Get();
            if (!g) return;
            auto closeLevel = [self] {
                GameController* g2 = self.Get();
                if (!g2) return;
                if (auto* blood = BloodEffectController::Instance()) blood->MoveBloodToPlayer();
                auto advance = [] {
                    if (auto* s = SoundController::Instance()) s->ResumeBGM();
                    if (auto* lc = LevelController::Instance()) lc->NextLevel();
                };
                if (auto* i = g2->intro.Get()) i->Close(advance);
                else advance();
            };
            if (auto* v = g->victory.Get()) v->Hide();
            if (auto* popup = g->popupSkin.Get()) popup->Show(g->GetNPCData(), closeLevel);
            else closeLevel();
        };
        closing->waiting = true;
        if (closing->gainShown) {
            auto close = std::move(closing->close);
            closing->close = nullptr;
            close();
        }
    });
}

void GameController::NextLevel() {
    Ref<GameController> self(this);
    auto notify = [self](const char* key, bool closeButton) {
        if (GameController* g = self.Get(); g && g->showAdNotify)
            g->showAdNotify(engine::Localization::Get().Translate(key), closeButton);
    };
    auto hideNotice = [self] {
        if (GameController* g = self.Get(); g && g->hideAdNotify) g->hideAdNotify();
    };
    auto resumeMusic = [] {
        if (auto* s = SoundController::Instance()) s->ResumeBGM();
    };
    notify("LOADING", false);
    if (auto* s = SoundController::Instance()) s->PauseBGM();
    if (auto* aoa = AppOpenAdManager::Instance()) aoa->AllowAOA(false);
    auto success = std::make_shared<bool>(false);
    auto succeeded = [self, success, resumeMusic, hideNotice] {
        *success = true;
        resumeMusic();
        GameController* g = self.Get();
        if (!g) return;
        auto advance = [self] {
            GameController* g2 = self.Get();
            if (!g2) return;
            LevelController* lc = LevelController::Instance();
            if (lc && lc->CanNextLevel()) {
                lc->NextLevel();
            } else {
                if (lc) lc->OnShowComingSoon();
                g2->comingSoonShown = true;
                if (Node* panel = g2->comingSoonPanel.Get()) panel->SetActive(true);
            }
            // The level has advanced: the events carry the new level number.
            if (GameController* g3 = self.Get()) g3->SendWinEvents();
        };
        // The skipped level is over: its lose popup goes, or it would stay over the skin popup.
        if (auto* lose = g->popupLose.Get()) lose->Hide();
        if (auto* popup = g->popupSkin.Get()) popup->Show(g->GetNPCData(), advance);
        else advance();
        hideNotice();
    };
    auto failed = [notify, resumeMusic] {
        resumeMusic();
        notify("WATCH_AD_FAIL", true);
    };
    auto closed = [success, notify, resumeMusic, hideNotice] {
        resumeMusic();
        hideNotice();
        if (!*success) notify("WATCH_AD_CLOSE", true);
    };
    AdMediationManager::ShowRewardedAd(nullptr, succeeded, failed, closed);
    if (auto* aoa = AppOpenAdManager::Instance()) aoa->AllowAOA(true);
}

void GameController::OnPlayerDie() {
    SendLoseEvents();
    if (auto* p = popupLose.Get()) p->Show();
    if (auto* s = SoundController::Instance()) s->PlayLoseSound();
}

// --- analytics ---------------------------------------------------------------------------------------

void GameController::SendLevelEnterEvents() {
    int level = CurrentLevelNumber();
    namespace K = GameConstant::TrackingKey;
    if (level <= 10) TrackingManager::TrackDay0Event(fmt::format(fmt::runtime(K::d0_level_enter), level));
    PlatformAnalyticsManager::LogEvent(K::level_start, {{K::level, int64_t(level)}});
    ProductAnalyticsManager::LogEvent(K::level_start, {{K::level, int64_t(level)}});
    std::string once = fmt::format(fmt::runtime(K::level_enter_without_params), level);
    if (PPrefWrapper::HasKey(once)) return;
    PlatformAnalyticsManager::LogEvent(once);
    ProductAnalyticsManager::LogEvent(once);
    PPrefWrapper::SetInt(once, 1);
}

namespace {
// A level's outcome: the event with its "level" parameter, then its parameterless per-level
// name, to the platform service and then to the product service.
void SendOutcome(const char* event, const char* perLevelName, int level) {
    namespace K = GameConstant::TrackingKey;
    std::string named = fmt::format(fmt::runtime(perLevelName), level);
    PlatformAnalyticsManager::LogEvent(event, {{K::level, int64_t(level)}});
    PlatformAnalyticsManager::LogEvent(named);
    ProductAnalyticsManager::LogEvent(event, {{K::level, int64_t(level)}});
    ProductAnalyticsManager::LogEvent(named);
}
}  // namespace

void GameController::SendWinEvents() {
    int level = CurrentLevelNumber();
    namespace K = GameConstant::TrackingKey;
    if (level <= 10) TrackingManager::TrackDay0Event(fmt::format(fmt::runtime(K::d0_level_win), level));
    SendOutcome(K::level_win, K::level_win_without_params, level);
}

void GameController::SendLoseEvents() {
    namespace K = GameConstant::TrackingKey;
    SendOutcome(K::level_fail, K::level_fail_without_params, CurrentLevelNumber());
}

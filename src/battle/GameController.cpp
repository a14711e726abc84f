/*
 * Carries a tap on a floor through to a played turn. JudgeTap says whether the tap counts;
 * OnTouchFloor then raises isFighting and calls VisitFloor, which resolves the tap on the rules
 * model and hands the resulting timeline to the turn player. Enemy reactions are started together,
 * each with its own completion, and a coroutine waits for all of them before it calls back.
 * OnCompleteTower moves the battle one tower on by shifting the front of field_.enemyTowers into
 * field_.myTower. The field's tower list and isFighting are the shared state that decides which
 * floors may be tapped.
 */
#include "battle/GameController.h"

#include <memory>

#include "battle/TapFeedback.h"
#include "engine/Log.h"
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

// Undoes the registration made in Awake, so that BattleContext does not keep pointing at a
// destroyed controller.
void GameController::OnDestroy() { BattleContext::Unregister(this); }

// Resuming sets the scale to 1 whatever it was before the pause.
void GameController::OnApplicationPause(bool paused) { engine::Time::timeScale = paused ? 0.f : 1.f; }

Tower* GameController::FirstEnemyTower() {
    return field_.enemyTowers.empty() ? nullptr : field_.enemyTowers.front().Get();
}

Player* GameController::Hero() { return field_.player.Get(); }

Tower* GameController::MyTower() const { return field_.myTower.Get(); }

Floor* GameController::LastMyFloor() const { return field_.lastMyFloor.Get(); }

NPC* GameController::Captive() const { return field_.npc.Get(); }

// Without a LevelController the lookup falls back to level 0; without a ResourceController the
// result is null.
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
    // A floor added during play needs the same tap handler as the others. The callback holds a Ref
    // rather than a bare `this`, so a tap that comes after the controller is gone does nothing.
    f->SetOnMouseUpCallback([self](Floor* fl) {
        if (auto* gc = self.Get()) gc->OnTouchFloor(fl);
    });
    // JudgeTap and IsPlayableFloor recognise the hero's own floors by this link; without it the
    // new floor would be judged as an enemy floor.
    f->parentTower = mine;
    return f;
}

// --- turn resolution ------------------------------------------------------------------------------

void GameController::SetIsFighting(bool fighting, float delay) {
    // Without a delay the flag changes inside this call, which OnTouchFloor relies on to close the
    // door before its turn starts.
    if (delay <= 0.f) {
        isFighting = fighting;
        return;
    }
    // The delayed change is applied when the delay ends, whatever has been set in between.
    Ref<GameController> self(this);
    Tween::DelayedCall(delay, [self, fighting] {
        if (auto* gc = self.Get()) gc->isFighting = fighting;
    });
}

GameController::TapVerdict GameController::JudgeTap(const Floor* floor) const {
    if (!floor) return TapVerdict::NONE;
    Tower* tower = floor->parentTower.Get();
    bool onMine = tower && tower == field_.myTower.Get();
    // The lock is tested before the busy state, so a locked floor answers LOCKED even while a turn
    // runs. With lockWhenHigherFloor at 3, the floor at index 2 passes and the one at index 3 is
    // locked. The hero's own floors skip this test.
    if (!onMine && floor->CurrentIndexInTower() >= floor->lockWhenHigherFloor) return TapVerdict::LOCKED;
    Player* hero = field_.player.Get();
    // A missing or dead hero counts as BUSY too, and OnTouchFloor gives no feedback for that
    // verdict.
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

// Looks neither at isFighting nor at the hero, so a floor can be playable here while JudgeTap
// still answers BUSY.
bool GameController::IsPlayableFloor(const Floor* floor) const {
    if (!floor || ComingSoonPanelUp()) return false;
    Tower* tower = floor->parentTower.Get();
    if (tower && tower == field_.myTower.Get()) return true;
    if (floor->CurrentIndexInTower() >= floor->lockWhenHigherFloor) return false;
    return !field_.enemyTowers.empty() && field_.enemyTowers.front().Get() == tower;
}

void GameController::OnTouchFloor(Floor* floor) {
    if (!floor) return;
    // A press on the interface must not also start a turn on the floor behind it.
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
    // Taps on enemy floors leave this untouched, so it keeps naming the hero's last own floor
    // while the hero is away.
    if (onMine) field_.lastMyFloor = floor;
    ++acceptedTaps;
    // Raised before the turn starts: a second tap that arrives while the turn plays is then judged
    // BUSY.
    SetIsFighting(true, 0.f);
    VisitFloor(floor);
}

// Resolve is an argument of Play, so the model has finished with the tap before the scene begins
// to move.
void GameController::VisitFloor(Floor* floor) { turns_.Play(*this, floor, model_.Resolve(*this, floor)); }

std::vector<engine::Completion> GameController::StartReactions(const solver::Timeline* turn) {
    std::vector<engine::Completion> reactions;
    Tower* nearest = field_.enemyTowers.empty() ? nullptr : field_.enemyTowers.front().Get();
    if (!nearest) return reactions;
    // Each reacting enemy's steps, from the timeline's reaction beats.
    using solver::Beat;
    // The pairs keep the timeline's order, so the steps later picked out for one enemy are in
    // order as well.
    std::vector<std::pair<Ref<Entity>, ReactionStep>> steps;
    if (turn)
        for (const solver::TurnEvent& e : turn->events) {
            if (e.beat != Beat::SHOT_FIRED && e.beat != Beat::SHOT_LANDED && e.beat != Beat::BLOOD && e.beat != Beat::BITE &&
                e.beat != Beat::STING && e.beat != Beat::BUFF)
                continue;
            // The hero has no scene unit looked up here: a step aimed at the hero carries an empty
            // target.
            Entity* target = e.target == solver::kHeroId ? nullptr : model_.SceneUnit(*this, e.target);
            steps.push_back({Ref<Entity>(model_.SceneUnit(*this, e.actor)), ReactionStep{e.beat, Ref<Entity>(target), e.amount}});
        }
    // Occupants that are not an Enemy fail the cast and take no part in the reactions.
    std::vector<Ref<Enemy>> reacting;
    for (auto& fr : nearest->floors)
        if (Floor* f = fr.Get())
            for (Entity* e : f->Enemies())
                if (auto* enemy = dynamic_cast<Enemy*>(e)) reacting.push_back(enemy);
    // Every reaction has its completion before the first starts: one may end at once.
    reactions.resize(reacting.size());
    for (size_t i = 0; i < reacting.size(); ++i) {
        Enemy* e = reacting[i].Get();
        // An earlier reaction may have removed this enemy. Its completion is fired at once, since
        // the wait for all of them would otherwise never see it finish.
        if (!e) {
            reactions[i].Fire();
            continue;
        }
        // An enemy without steps of its own is still called, with an empty list, and still has to
        // complete.
        ReactionSteps own;
        for (const auto& [actor, step] : steps)
            if (actor.Get() == e) own.push_back(step);
        e->ActionAfterMCJumpBack(own, reactions[i].Callback());
    }
    return reactions;
}

namespace {
// Both parameters are taken by value so that they live in the coroutine's frame; references to the
// caller's objects would dangle after the first suspension.
engine::Routine AfterReactions(std::vector<engine::Completion> reactions, Action callback) {
    const bool all = co_await engine::All(std::move(reactions));
    // A reaction that can no longer complete is logged, but the callback still runs, so the turn
    // is not left hanging.
    if (!all) engine::Log::Error(TurnPlayer::kStuckLine, "the reactions");
    if (callback) callback();
}
}  // namespace

void GameController::EnemyActionAfterMCJumpBack(Action callback) {
    StartRoutine(AfterReactions(StartReactions(model_.ResolveReactions()), std::move(callback)));
}

void GameController::OnCompleteTower() {
    // The last tower stays in the list and the hero's tower does not change; the outcome takes
    // over from here.
    if (field_.enemyTowers.size() == 1) {
        outcome_.OnLastTowerFell();
        return;
    }
    if (field_.enemyTowers.empty()) return;
    // The front is copied before it is erased. With enemy towers A, B and C, A becomes the hero's
    // tower and B the nearest enemy.
    field_.myTower = field_.enemyTowers.front();
    field_.enemyTowers.erase(field_.enemyTowers.begin());
    if (auto* cam = CameraController::Instance()) {
        cam->OnCompleteATower();
        cam->MoveRight();
    }
    // Keeps taps BUSY while the battle moves on to the next tower; nothing in this method lowers
    // the flag again.
    isFighting = true;
}


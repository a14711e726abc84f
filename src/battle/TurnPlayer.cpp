#include "battle/TurnPlayer.h"

#include <optional>

#include "battle/GameController.h"
#include "engine/Log.h"
#include "meta/NPC.h"
#include "presentation/BloodEffectController.h"
#include "presentation/CameraController.h"
#include "world/EffectControl.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::All;
using engine::Completion;
using engine::Ref;

// Releases a turn that leaves before its end: a step whose completion can never come, or a
// hero, floor or tower gone under it. A turn that ends, or hands its end to the win, the loss
// or the tutorial, is marked over and releases nothing here.
struct TurnPlayer::Scope {
    Ref<GameController> controller;
    const char* step = "the start";
    bool over = false;

    explicit Scope(Ref<GameController> c) : controller(c) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
        GameController* gc = controller.Get();
        if (over || !gc || gc->turns_.cancelling_) return;
        engine::Log::Error(kStuckLine, step);
        gc->SetIsFighting(false, 0.f);
    }
    // A completion that never came: a fallen hero's loss or the win has the turn; anything
    // else is a turn that cannot end.
    void NeverCame() {
        GameController* gc = controller.Get();
        Player* hero = gc ? gc->Hero() : nullptr;
        over = gc && hero && (!hero->IsAlive || gc->Won());
    }
};

void TurnPlayer::Play(GameController& controller, Floor* floor, const solver::Timeline* timeline) {
    hasTimeline_ = timeline != nullptr;
    timeline_ = timeline ? *timeline : solver::Timeline{};
    plan_ = timeline ? controller.Model().LastPlan() : ExchangePlan{};
    turn_ = controller.StartRoutine(Turn(Ref<GameController>(&controller), Ref<Floor>(floor)));
}

void TurnPlayer::Cancel() {
    if (!turn_) return;
    cancelling_ = true;
    engine::RoutineScheduler::Get().Stop(turn_);
    cancelling_ = false;
    turn_ = {};
}

engine::Routine TurnPlayer::Turn(Ref<GameController> controller, Ref<Floor> target) {
    Scope scope(controller);
    GameController* gc = controller.Get();
    Player* hero = gc ? gc->Hero() : nullptr;
    Floor* floor = target.Get();
    if (!hero || !floor) co_return;
    const ExchangePlan plan = gc->turns_.plan_;
    // The gain as the rules resolved it, else by the scene's own account.
    auto payGain = [&plan](Player* h, Action paid) {
        if (plan.gain) h->PayGain(*plan.gain, std::move(paid));
        else h->AddStrengthAfterJump(std::move(paid));
    };

    // The jump. The player may have panned to a farther tower: the turn plays where the hero is.
    if (auto* cam = CameraController::Instance()) cam->ShowTowersInPlay();
    if (hero->GetCurrentFloor() != floor) {
        if (NPC* captive = gc->Captive()) captive->HideText();
        scope.step = "the jump";
        Completion landed;
        hero->JumpToFloor(floor, landed.Callback());
        // A hero who dies in the air keeps his fall: the landing never comes.
        if (!co_await landed) {
            scope.NeverCame();
            co_return;
        }
        gc = controller.Get();
        hero = gc ? gc->Hero() : nullptr;
        floor = target.Get();
        if (!hero || !floor) co_return;
    }

    // The exchange with the floor's first occupant.
    scope.step = "the exchange";
    floor->AddPlayer(hero, true);
    Completion exchanged;
    floor->Combat(plan, exchanged.Callback());
    if (!co_await exchanged) {
        scope.NeverCame();
        co_return;
    }
    gc = controller.Get();
    if (!gc) co_return;
    Floor* fought = target.GetEvenIfDestroying();
    if (gc->OnExchangeEnd(fought)) {  // the tutorial ends its own turns
        scope.over = true;
        co_return;
    }
    hero = gc->Hero();
    if (!hero || !hero->IsAlive) {  // the hero's death runs the loss
        scope.over = true;
        co_return;
    }
    if (gc->Completed()) {
        scope.over = true;
        gc->Outcome().DoWin();
        co_return;
    }
    if (gc->Outcome().TakeComingSoonDue()) gc->Outcome().ShowComingSoon();  // the turn goes on behind the panel

    // An item of the hero's own tower: its gain is paid where he stands.
    Tower* mine = gc->MyTower();
    BloodEffectController* blood = BloodEffectController::Instance();
    if (fought == gc->LastMyFloor() || (mine && mine->ContainsFloor(fought))) {
        if (blood) blood->MoveBloodToPlayer();
        scope.step = "the gain";
        Completion gained;
        payGain(hero, gained.Callback());
        if (!co_await gained) {
            scope.NeverCame();
            co_return;
        }
        if (GameController* g = controller.Get()) g->SetIsFighting(false, 0.f);
        scope.over = true;
        co_return;
    }

    // Home, where the gain is paid while the cleared floor slides out and the tower grows.
    Ref<Floor> enemyFloor(fought);
    gc->field_.lastMyFloor = mine ? mine->GetAvailableJumpbackFloor() : nullptr;
    if (blood) blood->MoveBloodToPlayer();
    scope.step = "the jump home";
    Completion home;
    hero->JumpBackToFloor(gc->LastMyFloor(), home.Callback());
    if (!co_await home) {
        scope.NeverCame();
        co_return;
    }
    gc = controller.Get();
    hero = gc ? gc->Hero() : nullptr;
    if (!hero) co_return;
    if (Floor* landing = gc->LastMyFloor()) landing->AddPlayer(hero, false);
    Floor* cleared = enemyFloor.Get();
    Tower* mineNow = gc->MyTower();
    const bool removing = cleared && !(mineNow && mineNow->ContainsFloor(cleared)) && cleared->IsEmpty();
    Completion removed;
    if (removing) {
        if (Tower* owner = cleared->parentTower.Get()) owner->RemoveFloor(cleared, removed.Callback());
        else removed.Abandon();
        gc->AddFloorForPlayerTower();
    }
    Completion gained;
    Ref<Player> heroRef(hero);
    std::optional<int> poison;
    if (const solver::Timeline* turn = gc->TurnTimeline())
        for (const solver::TurnEvent& e : turn->events)
            if (e.beat == solver::Beat::POISON_TICK) poison = e.amount;
    payGain(hero, [heroRef, poison, paid = gained.Callback()] {
        // The bees' poison shows on the hero's new number.
        if (Player* p = heroRef.Get(); p && poison) {
            auto* effects = p->GetComponent<EffectControl>();
            if (!effects) effects = p->GetNode()->AddComponent<EffectControl>();
            effects->_Update(*poison);
        }
        paid();
    });
    // The reactions start once the floor has gone, or else once the gain is paid.
    scope.step = removing ? "the floor's removal" : "the gain";
    if (!co_await (removing ? removed : gained)) {
        scope.NeverCame();
        co_return;
    }
    gc = controller.Get();
    if (!gc) co_return;

    scope.step = "the reactions";
    if (!co_await All(gc->StartReactions(gc->TurnTimeline()))) {
        scope.NeverCame();
        co_return;
    }
    if (GameController* g = controller.Get()) g->SetIsFighting(false, 0.f);
    scope.over = true;
}

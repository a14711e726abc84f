/*
 * Points an idle player on level 1 at a floor he can win. Update gathers the conditions for
 * waiting, counts idle time, and asks SuggestedFloor for a target; Hide undoes the marks on the
 * floor held in shown.
 */
#include "battle/FirstLevelHint.h"

#include "battle/GameController.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "meta/PopupEnemyInfo.h"
#include "level/LevelController.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

Floor* FirstLevelHint::SuggestedFloor() {
    GameController* gc = GameController::Instance();
    Player* hero = gc ? gc->Hero() : nullptr;
    if (!hero || gc->EnemyTowers().empty()) return nullptr;
    Tower* nearest = gc->EnemyTowers().front().Get();
    for (int i = 0; nearest && i < nearest->FloorCount(); ++i) {
        Floor* f = nearest->GetFloor(i);
        if (!f || f->IsLocked()) continue;
        // Strictly weaker: a hero of 10 is sent to a 9, not to another 10. Only the front tower is
        // searched, from floor 0 up.
        if (Entity* first = f->FirstEnemy(); first && first->strength < hero->strength) return f;
    }
    return nullptr;
}

void FirstLevelHint::Update() {
    GameController* gc = GameController::Instance();
    LevelController* lc = LevelController::Instance();
    Player* hero = gc ? gc->Hero() : nullptr;
    bool waiting = gc && lc && lc->CurrentLevel() == 1 && gc->HasLevel() && !gc->IsFighting() && !gc->Completed() &&
                   hero && hero->IsAlive;
    if (waiting) {
        // Not while the codex introduces a kind: the hint would point from under the popup.
        if (!codex.Get()) codex = engine::Scene::Current().FindComponent<PopupEnemyInfo>();
        if (PopupEnemyInfo* popup = codex.Get(); popup && popup->IsShown()) waiting = false;
    }
    if (!waiting) {
        idle = 0.f;
        Hide();
        return;
    }
    // Unscaled time, so changes of game speed do not alter the wait.
    idle += engine::Time::unscaledDeltaTime;
    if (idle < idleSeconds) return;
    Floor* target = SuggestedFloor();
    // The target is worked out every frame, and this keeps an unchanged hint from being shown
    // again.
    if (target == shown.Get()) return;
    Hide();
    if (!target) return;
    target->ShowFocus(true);
    target->ShowTutorialHand(true);
    shown = target;
}

Floor* FirstLevelHint::Shown() const { return shown.Get(); }

void FirstLevelHint::Hide() {
    if (Floor* f = shown.Get()) {
        f->ShowFocus(false);
        f->ShowTutorialHand(false);
    }
    shown = nullptr;
}

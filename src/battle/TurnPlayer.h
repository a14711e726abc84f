#pragma once
// One turn of the battle as one routine, read top to bottom: the jump to the tapped floor, the
// exchange, the jump home, the cleared floor sliding out and the hero's tower growing, the
// enemies' reactions, and the turn's release. Each step awaits the scene's own animations and
// tweens and goes on inside their completion, so the turn plays frame for frame as the callback
// chain it replaced. A step that can never complete (its hero, floor or tower gone, a reaction
// dropped unfinished) is reported once and the turn released; it is never left waiting.
//
// The routine belongs to the controller: it ends with the controller, and a level torn down
// under a turn cancels it without a report.

#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "solver/BattleModel.h"
#include "world/ExchangePlan.h"

class GameController;
class Floor;

class TurnPlayer {
public:
    // The line logged for a turn that cannot end; {} names the step it stopped at.
    static constexpr const char* kStuckLine = "A turn could not end ({}); the next tap is taken";

    // Plays the turn of an accepted tap on `floor`; the controller marked itself fighting.
    // `timeline`: the turn as the rules model resolved it (null when none is kept), held for
    // the turn's steps.
    void Play(GameController& controller, Floor* floor, const solver::Timeline* timeline);
    // The timeline of the turn in progress (or the last one), null when the model gave none.
    const solver::Timeline* Timeline() const { return hasTimeline_ ? &timeline_ : nullptr; }
    // Stops the turn in progress without a report.
    void Cancel();

private:
    struct Scope;
    static engine::Routine Turn(engine::Ref<GameController> controller, engine::Ref<Floor> floor);
    engine::RoutineHandle turn_;
    solver::Timeline timeline_;
    ExchangePlan plan_;  // what the scene plays of the timeline
    bool hasTimeline_ = false;
    bool cancelling_ = false;
};

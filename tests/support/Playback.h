#pragma once
// Plays an order on the battle model while `simulate` plays it on the scene, and after every
// turn requires the scene to show exactly what the model's state says (a `BattleView` of each).
// It rides on a run that is made anyway (the corpus, the winning orders), so the scene plays each
// order once and the model's side costs microseconds.
//
// The game keeps its own model of the level beside the scene (`GameController::Model`): it must
// be the model built here when the level stands, and hold the same state after every turn.
//
// A turn is compared once it has settled: after its tap, or after the wait that follows the tap
// when there is one. The level as built is compared before the first tap. Comparing stops at the
// end of the game, at a token the model does not play (a timed tap, which stops mid-turn, a press
// or a key), and at a turn that leaves a step pending (a sting, a pet settling) with no wait after
// it: the model resolves each turn whole before the next tap, the game lets the next tap in
// while the step is still on its way (`Unwaited` says so; the orders drawn from the model wait).

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "battle/GameController.h"
#include "battle/LevelModel.h"
#include "level/LevelData.h"
#include "solver/BattleModel.h"
#include "support/BattleView.h"
#include "tools/ModelGeometry.h"
#include "tools/SimulateTool.h"

class Playback {
public:
    // The level's number decides whether a captive stands in the hero's tower.
    Playback(const LevelData& level, int levelNumber, const std::string& taps)
        : model_(LevelModel::StateOf(level, HasCaptive(levelNumber))) {
        UseGameGeometry();
        std::stringstream ss(taps);
        std::string item;
        while (std::getline(ss, item, ','))
            if (!item.empty()) tokens_.push_back(item);
    }

    // Hooks the comparison into a run; the options must not outlive this.
    void Attach(SimulateOptions& o) {
        o.observe = [this](size_t, SimulateOptions::Moment m) {
            if (m == SimulateOptions::Moment::LEVEL_START && !startSeen_) {
                startSeen_ = true;
                Compare("the level as built");
            }
        };
        o.afterToken = [this](size_t index) { AfterToken(index); };
    }

    // Empty when the scene showed the model's state at every turn; else the first difference.
    const std::string& Failure() const { return failure_; }
    int Compared() const { return compared_; }
    // Comparing stopped at a turn whose pending step the order did not wait for.
    bool Unwaited() const { return unwaited_; }

    static bool HasCaptive(int levelNumber) {
        static const std::vector<int> levels = CaptiveLevels();
        return std::find(levels.begin(), levels.end(), levelNumber) != levels.end();
    }

private:
    // The model's shot timings depend on where the scene puts things and how long its steps
    // take: measured once.
    static void UseGameGeometry() {
        static const bool measured = [] {
            solver::BattleModel::SetGeometry(MeasureGameGeometry());
            solver::BattleModel::SetTimings(MeasureGameTimings());
            return true;
        }();
        (void)measured;
    }

    static bool IsWait(const std::string& t) { return t.size() > 1 && t[0] == 'w'; }
    // A tap the model plays: p<floor>, or e<floor> on the nearest enemy tower.
    static bool ModelTap(const std::string& t, solver::Tap& tap) {
        if (t.size() < 2 || (t[0] != 'p' && t[0] != 'e')) return false;
        if (!std::all_of(t.begin() + 1, t.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        tap.mine = t[0] == 'p';
        tap.floor = std::stoi(t.substr(1));
        return true;
    }

    void AfterToken(size_t index) {
        if (stopped_ || index >= tokens_.size()) return;
        const std::string& token = tokens_[index];
        const bool waitFollows = index + 1 < tokens_.size() && IsWait(tokens_[index + 1]);
        order_ += (order_.empty() ? "" : ",") + token;
        if (IsWait(token)) {
            Compare("after " + order_);
            return;
        }
        solver::Tap tap;
        if (!ModelTap(token, tap)) {
            stopped_ = true;
            return;
        }
        const solver::TurnResult r = solver::BattleModel::Play(model_, tap);
        if (r.outcome == solver::Outcome::REFUSED) return Fail("the model refuses the tap " + token + " (taps " + order_ + ")");
        if (r.needsWait && !waitFollows && !solver::BattleModel::IsOver(model_)) {
            unwaited_ = stopped_ = true;
            return;
        }
        if (!waitFollows) Compare("after " + order_);
    }

    void Compare(const std::string& when) {
        if (stopped_) return;
        const BattleView expected = BattleView::OfModel(model_), shown = BattleView::OfScene();
        ++compared_;
        const GameController* gc = GameController::Instance();
        if (!gc || !gc->Model().Kept()) return Fail(when + ": the game keeps no model of the level");
        if (gc->Model().State().Key() != model_.Key())
            return Fail(when + ": the game's model differs\n  tests " + expected.Describe() + "\n  game  " +
                        BattleView::OfModel(gc->Model().State()).Describe());
        if (!expected.SameOutcome(shown))
            return Fail(when + ": the model has " + expected.Outcome() + ", the scene " + shown.Outcome() + "\n  model " +
                        expected.Describe() + "\n  scene " + shown.Describe());
        if (expected.over) {
            stopped_ = true;  // what stays on screen after the end is the win or loss sequence's
            return;
        }
        if (!(expected == shown)) Fail(when + "\n  model " + expected.Describe() + "\n  scene " + shown.Describe());
    }

    void Fail(const std::string& what) {
        if (failure_.empty()) failure_ = what;
        stopped_ = true;
    }

    solver::State model_;
    std::vector<std::string> tokens_;
    std::string order_;
    std::string failure_;
    int compared_ = 0;
    bool startSeen_ = false;
    bool stopped_ = false;
    bool unwaited_ = false;
};

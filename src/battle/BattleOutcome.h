#pragma once
// How a level ends: the win (the last gain, the celebration, the skin popup, the next level),
// the loss (the lose popup), the coming-soon panel after the last designed level, the level skip
// of a rewarded video, and the analytics of each. Owned by the scene's GameController.

class GameController;

class BattleOutcome {
public:
    explicit BattleOutcome(GameController& owner) : owner_(owner) {}
    BattleOutcome(const BattleOutcome&) = delete;
    BattleOutcome& operator=(const BattleOutcome&) = delete;

    // The win closes at the latest this long after the last kill, even if its gain never ends.
    static constexpr float kWinGainTimeout = 3.f;
    // The hero cheers this long after the last kill, once his number has counted up.
    static constexpr float kCheerDelay = 0.35f;

    // The last enemy tower fell, on a level that has a next one (the win follows once the
    // exchange ends and the hero still stands).
    bool Completed() const { return completed_; }
    // The win sequence has begun: the last tower fell and the hero outlived that exchange
    // (`Completed` holds from the fall, before a bomber's blast can still kill him).
    bool Won() const { return won_; }
    // The coming-soon panel was shown for the current level.
    bool ComingSoonShown() const { return comingSoonShown_; }

    // A new level: nothing is won or shown yet.
    void Reset();
    // The same level again: it starts unwon (the coming-soon panel's record stays).
    void ForgetWin();
    // The tutorial's last tap completes it at once.
    void MarkCompleted() { completed_ = true; }
    // The last enemy tower fell: a level with a next one is won when the exchange ends; the last
    // level shows the coming-soon panel then.
    void OnLastTowerFell();
    // Once per fall of the last level's last tower: whether the panel is now due.
    bool TakeComingSoonDue();

    void ShowComingSoon();
    void DoWin();
    void OnPlayerDie();
    // Skips the level after a rewarded video (a button of the lose popup).
    void NextLevel();

    void SendLevelEnterEvents();

private:
    void SendWinEvents();
    void SendLoseEvents();

    GameController& owner_;
    bool completed_ = false;
    bool won_ = false;
    bool comingSoonShown_ = false;
    bool comingSoonPending_ = false;  // the last level's last tower fell; shown once the exchange ends
};

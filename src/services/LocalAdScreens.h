#pragma once
// How the game's own ad providers put an ad on screen. Until a screen is set, an ad plays by
// itself without drawing anything: the rewarded video earns its reward after its seconds and
// closes, the app-open splash closes after its seconds.

#include <functional>

class LocalAdScreens {
public:
    // Shows the rewarded video for `seconds`; `rewarded` runs when the countdown ends, `closed`
    // when the player closes it (at any time; before the end no reward is given).
    using RewardedScreen =
        std::function<void(float seconds, std::function<void()> rewarded, std::function<void()> closed)>;
    // Shows the app-open splash; `shown` when it is on screen, `closed` when the player closes it.
    using AppOpenScreen = std::function<void(std::function<void()> shown, std::function<void()> closed)>;

    static void ShowRewarded(float seconds, std::function<void()> rewarded, std::function<void()> closed);
    static void ShowAppOpen(std::function<void()> shown, std::function<void()> closed);

    static void SetRewardedScreen(RewardedScreen screen);
    static void SetAppOpenScreen(AppOpenScreen screen);

    static constexpr float kUnattendedAppOpenSeconds = 3.f;
};

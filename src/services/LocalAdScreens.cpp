/*
 * Passes an ad to the installed screen or, when none is set, plays it unattended with timers. The
 * screens live in function-local statics, built on first use, so a setter can run at any point of
 * start-up.
 */
#include "services/LocalAdScreens.h"

#include "engine/Timers.h"

namespace {

LocalAdScreens::RewardedScreen& Rewarded() {
    static LocalAdScreens::RewardedScreen screen;
    return screen;
}

LocalAdScreens::AppOpenScreen& AppOpen() {
    static LocalAdScreens::AppOpenScreen screen;
    return screen;
}

}  // namespace

void LocalAdScreens::ShowRewarded(float seconds, std::function<void()> rewarded, std::function<void()> closed) {
    if (auto& screen = Rewarded()) {
        screen(seconds, std::move(rewarded), std::move(closed));
        return;
    }
    // The reward comes before the close, so a caller that settles the result in `closed` already
    // knows whether it was earned.
    engine::Timers::After(seconds, [rewarded = std::move(rewarded), closed = std::move(closed)] {
        if (rewarded) rewarded();
        if (closed) closed();
    });
}

void LocalAdScreens::ShowAppOpen(std::function<void()> shown, std::function<void()> closed) {
    if (auto& screen = AppOpen()) {
        screen(std::move(shown), std::move(closed));
        return;
    }
    if (shown) shown();
    engine::Timers::After(kUnattendedAppOpenSeconds, [closed = std::move(closed)] {
        if (closed) closed();
    });
}

void LocalAdScreens::SetRewardedScreen(RewardedScreen screen) { Rewarded() = std::move(screen); }
void LocalAdScreens::SetAppOpenScreen(AppOpenScreen screen) { AppOpen() = std::move(screen); }

/*
 * Stands in for a rewarded-ad SDK with timers and settings alone. A load moves an ad unit from
 * loading_ to ready_, and a show uses that mark up, so each show needs its own successful load.
 * Outcomes reach subscribers through Raise, and past events are not replayed, so a handler must
 * subscribe first. Delayed calls and screen callbacks check alive_ through a weak pointer, which
 * makes them do nothing once the provider is destroyed.
 */
#include "services/LocalAdMediation.h"

#include "engine/Timers.h"
#include "foundation/BuildSettings.h"
#include "foundation/Utils.h"
#include "services/LocalAdScreens.h"

namespace {

std::string Failure() {
    std::string f = BuildSettings::Text(SettingKey::AdsFailure);
    return f.empty() ? "none" : f;
}

// Runs `fn` after `seconds` of real time, unless the provider is gone by then.
void Later(const std::shared_ptr<bool>& alive, float seconds, std::function<void()> fn) {
    std::weak_ptr<bool> weak = alive;
    engine::Timers::After(seconds, [weak, fn = std::move(fn)] {
        if (weak.lock()) fn();
    });
}

}  // namespace

LocalAdMediation::LocalAdMediation() : alive_(std::make_shared<bool>(true)) {}
LocalAdMediation::~LocalAdMediation() = default;

template <class F> void LocalAdMediation::Raise(F&& each) {
    auto copy = subscribers_;  // a handler may subscribe or show again
    for (auto& s : copy) each(s);
}

void LocalAdMediation::AddInitializedHandler(std::function<void()> handler) {
    if (handler) initializedHandlers_.push_back(std::move(handler));
}

void LocalAdMediation::InitializeSdk() {
    if (Failure() == "initialize") return;  // the SDK never reports ready
    Later(alive_, 0.f, [this] {
        // Copied when the timer fires, so a handler that adds another cannot disturb the loop.
        auto handlers = initializedHandlers_;
        for (auto& h : handlers) h();
    });
}

void LocalAdMediation::SubscribeRewardedEvents(RewardedEvents events) { subscribers_.push_back(std::move(events)); }

void LocalAdMediation::LoadRewardedAd(const std::string& adUnitId) {
    ++loadRequests_;
    // One load per unit at a time: a repeat request while loading or ready is counted but raises
    // no event of its own.
    if (loading_.count(adUnitId) || ready_.count(adUnitId)) return;
    loading_.insert(adUnitId);
    float seconds = float(BuildSettings::Number(SettingKey::AdsLoadSeconds, 1.0));
    Later(alive_, seconds, [this, adUnitId] {
        // Cleared before any event, so a loadFailed handler can request the same unit again at
        // once.
        loading_.erase(adUnitId);
        double fill = BuildSettings::Number(SettingKey::AdsFillRate, 1.0);
        // With a fill rate of 0.25, a draw of 0.1 fills and 0.6 does not; a rate of 1 or more
        // skips the draw.
        bool filled = Failure() != "load" && (fill >= 1.0 || std::uniform_real_distribution<double>(0, 1)(Utils::Random()) < fill);
        if (!filled) {
            Raise([&](RewardedEvents& e) { if (e.loadFailed) e.loadFailed(adUnitId, "NO_FILL"); });
            return;
        }
        ready_.insert(adUnitId);
        Raise([&](RewardedEvents& e) { if (e.loaded) e.loaded(adUnitId); });
    });
}

bool LocalAdMediation::IsRewardedAdReady(const std::string& adUnitId) const { return ready_.count(adUnitId) > 0; }

void LocalAdMediation::ShowRewardedAd(const std::string& adUnitId) {
    // The erase runs first, so a forced display failure uses up the ready ad too.
    if (!ready_.erase(adUnitId) || Failure() == "display") {
        Later(alive_, 0.f, [this, adUnitId] {
            Raise([&](RewardedEvents& e) { if (e.displayFailed) e.displayFailed(adUnitId, "DISPLAY_FAILED"); });
        });
        return;
    }
    Raise([&](RewardedEvents& e) { if (e.displayed) e.displayed(adUnitId); });
    float seconds = float(BuildSettings::Number(SettingKey::RewardedVideoSeconds, 15.0));
    std::weak_ptr<bool> weak = alive_;
    auto rewarded = [this, weak, adUnitId] {
        if (weak.lock()) Raise([&](RewardedEvents& e) { if (e.receivedReward) e.receivedReward(adUnitId); });
    };
    auto closed = [this, weak, adUnitId] {
        if (weak.lock()) Raise([&](RewardedEvents& e) { if (e.hidden) e.hidden(adUnitId); });
    };
    LocalAdScreens::ShowRewarded(seconds, rewarded, closed);
}

/*
 * Runs rewarded video on top of a replaceable SDK. Initialize starts the SDK, whose initialized
 * event subscribes the rewarded events and loads the first video. ShowRewardedAd stores four
 * actions in static slots, and the SDK's events later take them out and run them. A finished or
 * failed display also starts the next load.
 */
#include "services/AdMediationManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Timers.h"
#include "services/LocalAdMediation.h"

namespace {

std::unique_ptr<AdMediationSdk>& SdkSlot() {
    static std::unique_ptr<AdMediationSdk> sdk;
    return sdk;
}

// Takes the action out of its slot before running it, so an action that starts a new request
// keeps the new request's action.
void RunAndClear(AdMediationManager::Action& slot) {
    AdMediationManager::Action action = std::move(slot);
    // A moved-from std::function may still hold something, so the slot is emptied explicitly.
    slot = nullptr;
    if (action) action();
}

const engine::ResetHook kForgetFlow("AdMediationManager", [] { AdMediationManager::Reset(); });

}  // namespace

AdMediationSdk& AdMediationManager::Sdk() {
    auto& sdk = SdkSlot();
    if (!sdk) sdk = std::make_unique<LocalAdMediation>();
    return *sdk;
}

void AdMediationManager::SetSdk(std::unique_ptr<AdMediationSdk> sdk) {
    SdkSlot() = std::move(sdk);
    // Both flags describe the previous SDK. Left set, they would keep Initialize from adding the
    // handlers to the new one, so call Initialize after a swap.
    initializedHandlerAdded_ = false;
    rewardedEventsSubscribed_ = false;
}

void AdMediationManager::Reset() {
    instance_ = nullptr;
    SetSdk(nullptr);
    RewardedAdId.clear();
    RewardedAd_RetryAttempt = 0;
    OnRewardedAdShown = OnRewardedAdSucceeded = OnRewardedAdFailed = OnRewardAdClosed = nullptr;
}

void AdMediationManager::Awake() { instance_ = this; }

void AdMediationManager::Start() { RewardedAdId = AndroidRewardedAdId; }

// Doubles with each failure: 1 gives 2 s, 3 gives 8 s, and from 6 on it stays at 64 s.
float AdMediationManager::RetryDelaySeconds(int attempt) { return std::pow(2.f, float(std::min(6, attempt))); }

void AdMediationManager::Initialize() {
    AdMediationManager* self = instance();
    if (!self) return;  // no services hub (tools, tests): rewarded video stays off
    // Covers a call that comes before Start has copied the ID.
    if (RewardedAdId.empty()) RewardedAdId = self->AndroidRewardedAdId;
    AdMediationSdk& sdk = Sdk();
    if (!initializedHandlerAdded_) {
        initializedHandlerAdded_ = true;
        sdk.AddInitializedHandler(&AdMediationManager::OnInitialized);
    }
    sdk.SetSdkKey(self->SDKKey);
    sdk.InitializeSdk();
}

void AdMediationManager::OnInitialized() {
    engine::Log::Info("{}The mediation SDK is initialized; rewarded video starts loading", CLASS_TAG);
    // Subscribes before loading, so the first load's result finds its handlers in place.
    SubscribeRewardedEvents();
    LoadRewardedAd();
}

void AdMediationManager::SubscribeRewardedEvents() {
    if (rewardedEventsSubscribed_) return;
    rewardedEventsSubscribed_ = true;
    AdMediationSdk::RewardedEvents e;
    e.loaded = [](const std::string&) { RewardedAd_RetryAttempt = 0; };
    e.loadFailed = [](const std::string& adUnitId, const std::string& errorCode) {
        engine::Log::Error("Load reward ads failed, adUnitId: {0}, error {1}", adUnitId, errorCode);
        // Counted before the delay is computed, so the first failure waits 2 s and not 1.
        ++RewardedAd_RetryAttempt;
        engine::Timers::After(RetryDelaySeconds(RewardedAd_RetryAttempt), &LoadRewardedAd, engine::Timers::Clock::Game,
                              instance());
    };
    e.displayed = [](const std::string&) { RunAndClear(OnRewardedAdShown); };
    e.displayFailed = [](const std::string&, const std::string&) {
        LoadRewardedAd();
        engine::Log::Error("{}OnRewardedAdFailedToDisplayEvent", CLASS_TAG);
        RunAndClear(OnRewardedAdFailed);
    };
    e.receivedReward = [](const std::string&) {
        engine::Log::Info("{}OnRewardedAdReceivedRewardEvent", CLASS_TAG);
        // Leaves the closed action in its slot for the hidden event to run.
        RunAndClear(OnRewardedAdSucceeded);
    };
    e.hidden = [](const std::string&) {
        LoadRewardedAd();
        engine::Log::Info("{}OnRewardedAdHiddenEvent", CLASS_TAG);
        RunAndClear(OnRewardAdClosed);
    };
    e.clicked = [](const std::string&) {};
    e.revenuePaid = [](const std::string&) {};
    Sdk().SubscribeRewardedEvents(std::move(e));
}

void AdMediationManager::LoadRewardedAd() { Sdk().LoadRewardedAd(RewardedAdId); }

void AdMediationManager::ShowRewardedAd(Action OnShown, Action OnSucceeded, Action OnFailed, Action OnClosed) {
    engine::Log::Info("{}ShowRewardedAd", CLASS_TAG);
    // Replaces all four slots, so actions still waiting from an earlier request are dropped. They
    // are stored before the show call because the SDK's events read them.
    OnRewardedAdShown = std::move(OnShown);
    OnRewardedAdSucceeded = std::move(OnSucceeded);
    OnRewardedAdFailed = std::move(OnFailed);
    OnRewardAdClosed = std::move(OnClosed);
    // Until the events are subscribed this fails at once, without asking the SDK.
    if (rewardedEventsSubscribed_ && Sdk().IsRewardedAdReady(RewardedAdId)) {
        Sdk().ShowRewardedAd(RewardedAdId);
        return;
    }
    engine::Log::Error("{}Rewarded Ad is not ready yet.", CLASS_TAG);
    RunAndClear(OnRewardedAdFailed);
}

#pragma once
// Rewarded video through the ad-mediation SDK. Keeps one video loaded (failed loads retry after
// 2, 4, 8, 16, 32, then 64 s of game time) and turns the SDK's events into the four actions of
// the last ShowRewardedAd. State is process-wide; the component lives on the services hub.
//
//   AdMediationManager::ShowRewardedAd(nullptr, onSucceeded, onFailed, onClosed);
//
// Callers rely on: failed when no video could be shown (it runs at once when none is ready);
// succeeded when the reward was earned; closed when a shown video is dismissed. A request never
// brings both failed and succeeded. Every action runs on the main thread.

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class AdMediationSdk;

class AdMediationManager : public engine::Component {
public:
    using Action = std::function<void()>;
    static constexpr const char* CLASS_TAG = "[AdMediationManager] ";

    // Editor-set (from the build settings when the hub is built).
    std::string SDKKey;
    std::string AndroidRewardedAdId;
    std::string iOSRewardedAdId;  // not read

    static AdMediationManager* instance() { return instance_.Get(); }
    static inline std::string RewardedAdId;
    static inline int RewardedAd_RetryAttempt = 0;
    static inline Action OnRewardedAdShown;
    static inline Action OnRewardedAdSucceeded;
    static inline Action OnRewardedAdFailed;
    static inline Action OnRewardAdClosed;

    void Awake() override;
    void Start() override;

    // The battle scene calls it when it starts; safe to call again.
    static void Initialize();
    static void ShowRewardedAd(Action OnShown, Action OnSucceeded, Action OnFailed, Action OnClosed);

    // The SDK behind the manager (the game's own provider unless replaced).
    static AdMediationSdk& Sdk();
    static void SetSdk(std::unique_ptr<AdMediationSdk> sdk);
    // Back to the start-of-process state (tests).
    // Forgets the SDK, the flow's callbacks and its retries (every Engine::Reset does).
    static void Reset();

    // The wait before the next load after `attempt` failures in a row.
    static float RetryDelaySeconds(int attempt);

private:
    static void LoadRewardedAd();
    static void OnInitialized();
    static void SubscribeRewardedEvents();

    static inline engine::Ref<AdMediationManager> instance_;
    static inline bool initializedHandlerAdded_ = false;
    static inline bool rewardedEventsSubscribed_ = false;
};

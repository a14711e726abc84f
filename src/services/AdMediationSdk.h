#pragma once
// The shape of an ad-mediation SDK for rewarded video, as AdMediationManager uses it.
// Providers raise every event on the main thread (one that gets them elsewhere hands them over
// through engine::MainThread first).

#include <functional>
#include <string>

class AdMediationSdk {
public:
    using UnitEvent = std::function<void(const std::string& adUnitId)>;
    using UnitErrorEvent = std::function<void(const std::string& adUnitId, const std::string& errorCode)>;
    struct RewardedEvents {
        UnitEvent loaded;
        UnitErrorEvent loadFailed;
        UnitEvent displayed;
        UnitEvent clicked;
        UnitEvent revenuePaid;
        UnitEvent hidden;
        UnitErrorEvent displayFailed;
        UnitEvent receivedReward;
    };

    virtual ~AdMediationSdk() = default;
    virtual void SetSdkKey(const std::string& key) = 0;
    // Adds a handler of the "initialized" event.
    virtual void AddInitializedHandler(std::function<void()> handler) = 0;
    virtual void InitializeSdk() = 0;
    // Adds one subscriber to the rewarded events.
    virtual void SubscribeRewardedEvents(RewardedEvents events) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
};

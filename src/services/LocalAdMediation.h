#pragma once
// The game's own rewarded-video provider: a full-screen panel with a countdown and a close
// button (LocalAdScreens). The settings "ads.fillRate", "ads.failure", "ads.loadSeconds" and
// "ads.rewardedSeconds" decide how often a load fills and which step fails, so every flow can
// be played. Events are raised on the main thread, from delayed calls in real time.

#include <memory>
#include <set>
#include <vector>

#include "services/AdMediationSdk.h"

class LocalAdMediation : public AdMediationSdk {
public:
    LocalAdMediation();
    ~LocalAdMediation() override;

    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void AddInitializedHandler(std::function<void()> handler) override;
    void InitializeSdk() override;
    void SubscribeRewardedEvents(RewardedEvents events) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    size_t SubscriberCount() const { return subscribers_.size(); }
    int LoadRequests() const { return loadRequests_; }

private:
    template <class F> void Raise(F&& each);
    std::string sdkKey_;
    std::vector<std::function<void()>> initializedHandlers_;
    std::vector<RewardedEvents> subscribers_;
    std::set<std::string> loading_;
    std::set<std::string> ready_;
    int loadRequests_ = 0;
    std::shared_ptr<bool> alive_;
};

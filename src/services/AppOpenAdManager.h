#pragma once
// The app-open advertisement: loads one ad (trying the units in order), remembers when, and
// shows it only while it is fresh (under 4 hours), not showing, not blocked and allowed.
//
//   auto* aoa = AppOpenAdManager::Instance();      // null outside a run with the services hub
//   AppOpenAdManager::Sdk().Initialize(onReady);   // the main menu starts the ads service
//   aoa->LoadAd(onLoaded);  aoa->ShowAdIfAvailable();
//   aoa->AllowAOA(false); ...ShowRewardedAd...; aoa->AllowAOA(true);   // around a rewarded video
//
// Every handler runs on the main thread; the SDK callbacks hold Refs, so they are safe after the
// manager is gone.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "services/MobileAdsSdk.h"

class AppOpenAdManager : public Singleton<AppOpenAdManager> {
public:
    AppOpenAdManager();

    std::vector<std::string> AD_UNIT_ID;
    std::shared_ptr<AppOpenAd> ad;
    bool blockShow = false;
    bool allowAOA = true;
    bool loadAOARoutineCompleted = true;
    int64_t loadTime = 0;  // seconds since 1970-01-01 UTC

    bool IsShowingAd() const { return isShowingAd; }
    void SetIsShowingAd(bool value) { isShowingAd = value; }

    // Starts loading when no ad is available and no load runs; the callback runs only when an ad
    // loads in the load started by this call.
    void LoadAd(std::function<void()> callback);
    void ShowAdIfAvailable();
    void AllowAOA(bool allowed);
    // An ad is held and was loaded less than 4 hours ago.
    bool IsAdAvailable() const;

    static MobileAdsSdk& Sdk();
    static void SetSdk(std::unique_ptr<MobileAdsSdk> sdk);

    static constexpr double kFreshHours = 4.0;
    static constexpr float kAllowAgainSeconds = 2.f;

private:
    engine::Routine LoadAOA(std::function<void()> callback);
    void StartLoad(std::function<void()> callback);
    void OnLoadCompleted(std::shared_ptr<AppOpenAd> loaded, const std::string& error,
                         const std::function<void()>& callback);
    void ReloadIfNeeded();

    bool isShowingAd = false;
    size_t unitIndex_ = 0;
    std::atomic<bool> requestCompleted_{false};
    bool requestSucceeded_ = false;
    engine::RoutineHandle loadRoutine_;
};

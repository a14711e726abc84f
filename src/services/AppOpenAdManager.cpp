/*
 * Loads an app open ad by trying the unit ids one after another, and shows it when the state flags
 * permit. LoadAd starts the routine LoadAOA, which makes a request and waits until OnLoadCompleted
 * reports the result through shared flags. ShowAdIfAvailable attaches the handlers and presents
 * the ad; when it closes or fails to present, the ad is let go and a new load begins.
 * loadAOARoutineCompleted keeps two loads from running at once.
 */
#include "services/AppOpenAdManager.h"

#include "engine/Log.h"
#include "engine/Timers.h"
#include "foundation/BuildSettings.h"
#include "foundation/Utils.h"
#include "services/LocalMobileAds.h"

namespace {

std::unique_ptr<MobileAdsSdk>& SdkSlot() {
    static std::unique_ptr<MobileAdsSdk> sdk;
    return sdk;
}

}  // namespace

MobileAdsSdk& AppOpenAdManager::Sdk() {
    auto& sdk = SdkSlot();
    // The local SDK is made on first use, and again after SetSdk is given null. SetSdk destroys
    // the previous SDK, so a reference from Sdk() must not be kept across it.
    if (!sdk) sdk = std::make_unique<LocalMobileAds>();
    return *sdk;
}

void AppOpenAdManager::SetSdk(std::unique_ptr<MobileAdsSdk> sdk) { SdkSlot() = std::move(sdk); }

AppOpenAdManager::AppOpenAdManager() : AD_UNIT_ID(BuildSettings::Texts(SettingKey::AppOpenAdUnitIds)) {}

bool AppOpenAdManager::IsAdAvailable() const {
    if (!ad) return false;
    double hours = double(Utils::GetLocalTimeStamp() - loadTime) / 3600.0;
    // An ad loaded 14399 seconds ago still counts; at 14400, exactly 4 hours, it does not.
    return hours < kFreshHours;
}

void AppOpenAdManager::LoadAd(std::function<void()> callback) {
    if (IsAdAvailable() || !loadAOARoutineCompleted) return;
    StartLoad(std::move(callback));
}

void AppOpenAdManager::StartLoad(std::function<void()> callback) {
    loadAOARoutineCompleted = false;  // set before the routine's first wait, even when it is not running
    loadRoutine_ = StartRoutine(LoadAOA(std::move(callback)));
}

engine::Routine AppOpenAdManager::LoadAOA(std::function<void()> callback) {
    loadAOARoutineCompleted = false;
    unitIndex_ = 0;
    AdRequest request;
    engine::Ref<AppOpenAdManager> self(this);
    while (unitIndex_ < AD_UNIT_ID.size() && !ad) {
        const std::string unit = AD_UNIT_ID[unitIndex_];
        engine::Log::Info("Load AOA with index {0}, id {1}", unitIndex_, unit);
        // Both flags are cleared before the request, so an answer that arrives inside
        // LoadAppOpenAd itself is not lost.
        requestCompleted_ = false;
        requestSucceeded_ = false;
        Sdk().LoadAppOpenAd(unit, MobileAdsSdk::Orientation::Portrait, request,
                            [self, callback](std::shared_ptr<AppOpenAd> loaded, const std::string& error) {
                                if (auto* m = self.Get()) m->OnLoadCompleted(std::move(loaded), error, callback);
                            });
        co_await engine::Until([this] { return requestCompleted_.load(); });
        // The callback may already have shown the ad and let it go, leaving ad null. Without this
        // break the loop would then request the same unit again.
        if (requestSucceeded_) break;
    }
    loadAOARoutineCompleted = true;
}

void AppOpenAdManager::OnLoadCompleted(std::shared_ptr<AppOpenAd> loaded, const std::string& error,
                                       const std::function<void()>& callback) {
    requestCompleted_ = true;
    if (!loaded) {
        // Only a failure moves to the next unit. With three units that all fail, the index reaches
        // 3 and the loop ends.
        ++unitIndex_;
        engine::Log::Error("Failed to load the ad. (reason: {})", error);
        return;
    }
    ad = std::move(loaded);
    engine::Log::Info("App open ad loaded");
    loadTime = Utils::GetLocalTimeStamp();
    engine::Log::Info("Load AOA with index {0}, id {1} success", unitIndex_,
                       unitIndex_ < AD_UNIT_ID.size() ? AD_UNIT_ID[unitIndex_] : std::string());
    // Runs after ad and loadTime are set, so the callback can show the ad right away.
    if (callback) callback();
    requestSucceeded_ = true;
}

void AppOpenAdManager::ReloadIfNeeded() {
    if (!IsAdAvailable() && loadAOARoutineCompleted) StartLoad(nullptr);
}

void AppOpenAdManager::ShowAdIfAvailable() {
    if (!IsAdAvailable()) {
        if (loadAOARoutineCompleted) StartLoad(nullptr);
        return;
    }
    if (isShowingAd || blockShow || !allowAOA) return;
    engine::Ref<AppOpenAdManager> self(this);
    ad->OnAdFullScreenContentOpened = [self] {
        if (auto* m = self.Get()) m->isShowingAd = true;
    };
    ad->OnAdFullScreenContentClosed = [self] {
        engine::Log::Info("Closed app open ad");
        if (auto* m = self.Get()) {
            // Cleared before the reload, because LoadAOA requests nothing while an ad is held.
            m->ad = nullptr;
            m->isShowingAd = false;
            m->ReloadIfNeeded();
        }
    };
    ad->OnAdFullScreenContentFailed = [self](const std::string& message) {
        engine::Log::Error("Failed to present the ad (reason: {0})", message);
        if (auto* m = self.Get()) {
            m->ad = nullptr;
            m->ReloadIfNeeded();
        }
    };
    ad->OnAdImpressionRecorded = [] { engine::Log::Info("Recorded ad impression"); };
    ad->OnAdPaid = [](const std::string& currency, int64_t value) {
        engine::Log::Info("Received paid event. (currency: {0}, value: {1}", currency, value);
    };
    std::shared_ptr<AppOpenAd> showing = ad;  // a handler may clear `ad` while Show runs
    showing->Show();
}

// Blocking works at once, but allowing takes effect 2 seconds later on the game clock; until then
// ShowAdIfAvailable shows nothing.
void AppOpenAdManager::AllowAOA(bool allowed) {
    if (!allowed) {
        allowAOA = false;
        return;
    }
    engine::Ref<AppOpenAdManager> self(this);
    engine::Timers::After(
        kAllowAgainSeconds,
        [self] {
            if (auto* m = self.Get()) m->allowAOA = true;
        },
        engine::Timers::Clock::Game, this);
}

/*
 * Simulates an app-open ad SDK: a load waits the configured seconds, then hands its callback
 * either a new ad or an error. Each ad can be shown once and forwards what the splash reports to
 * the handlers set on it. The provider's alive_ flag guards only initialization and loading; an ad
 * already handed out works without the provider.
 */
#include "services/LocalMobileAds.h"

#include <random>

#include "engine/Timers.h"
#include "foundation/BuildSettings.h"
#include "foundation/Utils.h"
#include "services/LocalAdScreens.h"

namespace {

std::string Failure() {
    std::string f = BuildSettings::Text(SettingKey::AdsFailure);
    return f.empty() ? "none" : f;
}

class LocalAppOpenAd : public AppOpenAd {
public:
    void Show() override {
        if (shown_) return;
        // Set before the failure check, so an ad that failed to display cannot be tried again; a
        // new one has to be loaded.
        shown_ = true;
        if (Failure() == "display") {
            engine::Timers::After(0.f, [self = Self()] {
                if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed("The splash could not be shown.");
            });
            return;
        }
        // The callbacks hold a strong pointer, so the ad outlives its owner's reference until the
        // splash drops them.
        auto self = Self();
        LocalAdScreens::ShowAppOpen(
            [self] {
                if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
                if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
            },
            [self] {
                if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
            });
    }
    // Weak, because a strong pointer to itself would keep the ad alive forever. It must be set
    // before Show, whose callbacks use the locked pointer unchecked.
    std::weak_ptr<LocalAppOpenAd> weakSelf;

private:
    std::shared_ptr<LocalAppOpenAd> Self() { return weakSelf.lock(); }
    bool shown_ = false;
};

}  // namespace

LocalMobileAds::LocalMobileAds() : alive_(std::make_shared<bool>(true)) {}
LocalMobileAds::~LocalMobileAds() = default;

void LocalMobileAds::Initialize(std::function<void()> onComplete) {
    if (Failure() == "initialize") return;
    std::weak_ptr<bool> weak = alive_;
    engine::Timers::After(0.f, [weak, onComplete = std::move(onComplete)] {
        if (weak.lock() && onComplete) onComplete();
    });
}

void LocalMobileAds::LoadAppOpenAd(const std::string&, Orientation, const AdRequest&, LoadCallback done) {
    std::weak_ptr<bool> weak = alive_;
    float seconds = float(BuildSettings::Number(SettingKey::AdsLoadSeconds, 1.0));
    engine::Timers::After(seconds, [weak, done = std::move(done)] {
        // If the provider is gone, `done` is dropped without an ad or an error.
        if (!weak.lock() || !done) return;
        double fill = BuildSettings::Number(SettingKey::AdsFillRate, 1.0);
        bool filled = Failure() != "load" && (fill >= 1.0 || std::uniform_real_distribution<double>(0, 1)(Utils::Random()) < fill);
        if (!filled) {
            done(nullptr, "No fill.");
            return;
        }
        auto ad = std::make_shared<LocalAppOpenAd>();
        ad->weakSelf = ad;
        done(ad, "");
    });
}

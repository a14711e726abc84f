/*
 * Triggers one named service flow from a coroutine. ScheduleServicePreview checks the name against
 * kServicePreviews and attaches a driver, whose Start launches Run; Run waits for the service
 * concerned and then calls it. A service that never becomes ready leaves the routine waiting, and
 * a missing rating controller ends it quietly.
 */
#include "tools/ServicePreview.h"

#include <memory>

#include "engine/Component.h"
#include "engine/Node.h"
#include "services/AdMediationManager.h"
#include "services/AdMediationSdk.h"
#include "services/AppOpenAdManager.h"
#include "services/AskRatingController.h"
#include "services/GameConfigController.h"

namespace {

class ServicePreviewDriver : public engine::Component {
public:
    std::string which;
    void Start() override { StartRoutine(Run()); }

private:
    engine::Routine Run() {
        // The name is first read after this wait, so it may be assigned once the component has
        // been added.
        co_await engine::RealSeconds(0.5f);  // the level is on screen
        if (which == "rewarded") {
            co_await engine::Until([] { return AdMediationManager::Sdk().IsRewardedAdReady(AdMediationManager::RewardedAdId); });
            AdMediationManager::ShowRewardedAd(nullptr, nullptr, nullptr, nullptr);
        } else if (which == "app-open") {
            co_await engine::Until([] { return AppOpenAdManager::Instance() != nullptr; });
            auto* aoa = AppOpenAdManager::Instance();
            // The callback shares ownership of the flag, so it can still write to it if the
            // routine is gone. The raw pointer below stays valid because this local lives as long
            // as the routine.
            auto loaded = std::make_shared<bool>(false);
            aoa->LoadAd([loaded] { *loaded = true; });
            bool* done = loaded.get();
            co_await engine::Until([done] { return *done; });
            // Looked up again because the manager may have gone away while the ad loaded.
            if (auto* a = AppOpenAdManager::Instance()) a->ShowAdIfAvailable();
        } else if (which == "rating") {
            if (auto* config = GameConfigController::Instance()) {
                // Setting the flag after the configuration has been applied keeps that step from
                // overwriting it.
                co_await engine::Until([config] { return config->Applied(); });
                config->Rating_PrePopup = true;
            }
            if (auto* rating = AskRatingController::Instance()) rating->OnNewLevel(5);
        }
    }
};

}  // namespace

bool ScheduleServicePreview(const std::string& which) {
    bool known = false;
    // A branch in Run is needed for each listed name; without one the driver would do nothing.
    for (const char* name : kServicePreviews) known = known || which == name;
    if (!known) return false;
    auto* driver = engine::Node::Create("ServicePreview")->AddComponent<ServicePreviewDriver>();
    driver->which = which;
    return true;
}

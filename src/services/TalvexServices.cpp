/*
 * Builds and holds the hub node that carries the service managers, one child node for each. Create
 * assembles the nodes and fills in the ad settings, Awake claims the single instance, and
 * Initialize, run from Start, looks the managers up among the children and starts three of them.
 * Until Initialize has run, the hub's getters return null.
 */
#include "services/TalvexServices.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "foundation/BuildSettings.h"
#include "services/AdMediationManager.h"
#include "services/AppOpenAdManager.h"
#include "services/AttributionManager.h"
#include "services/DeepLinkManager.h"
#include "services/GameConfigController.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"

void TalvexServices::Awake() {
    TalvexServices* current = instance_.Get();
    // A second hub destroys its whole node, children included, and leaves the first one
    // registered.
    if (current && current != this) {
        engine::Node::Destroy(GetNode());
        return;
    }
    instance_ = this;
    GetNode()->DontDestroyOnLoad();
}

void TalvexServices::Initialize() {
    engine::Log::Info("{}Initialize AdMediationManager", CLASS_TAG);
    adMediation_ = GetNode()->GetComponentInChildren<::AdMediationManager>(true);
    engine::Log::Info("{}Initialize AttributionManager", CLASS_TAG);
    attribution_ = GetNode()->GetComponentInChildren<::AttributionManager>(true);
    // Each manager is optional: a hub without that child skips the step and its getter stays null.
    // The ad manager is only looked up here, not started.
    if (attribution_) attribution_->AttributionConnect();
    engine::Log::Info("{}Initialize PlatformAnalyticsManager", CLASS_TAG);
    platformAnalytics_ = GetNode()->GetComponentInChildren<::PlatformAnalyticsManager>(true);
    if (platformAnalytics_) platformAnalytics_->Initialize();
    engine::Log::Info("{}Initialize ProductAnalyticsManager", CLASS_TAG);
    productAnalytics_ = GetNode()->GetComponentInChildren<::ProductAnalyticsManager>(true);
    if (productAnalytics_) productAnalytics_->Initialize();
}

TalvexServices* TalvexServices::Create() {
    // Calling again returns the registered hub, so its children are not built twice.
    if (TalvexServices* existing = Instance()) return existing;
    engine::Node* root = engine::Node::Create("TalvexServices");
    auto* hub = root->AddComponent<TalvexServices>();

    auto* ads = engine::Node::Create("AdMediationManager", root)->AddComponent<::AdMediationManager>();
    ads->SDKKey = BuildSettings::Text(SettingKey::AdMediationSdkKey);
    ads->AndroidRewardedAdId = BuildSettings::Text(SettingKey::RewardedAdUnitId);
    engine::Node::Create("AttributionManager", root)->AddComponent<::AttributionManager>();
    engine::Node::Create("PlatformAnalyticsManager", root)->AddComponent<::PlatformAnalyticsManager>();
    engine::Node::Create("ProductAnalyticsManager", root)->AddComponent<::ProductAnalyticsManager>();
    // This manager and the next two get no pointer in the hub: Initialize neither looks them up
    // nor starts them.
    engine::Node::Create("AppOpenAdManager", root)->AddComponent<AppOpenAdManager>();
    engine::Node::Create("GameConfigController", root)->AddComponent<GameConfigController>();
    engine::Node::Create("DeepLinkManager", root)->AddComponent<DeepLinkManager>();
    return hub;
}

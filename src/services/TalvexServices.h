#pragma once
// The persistent services hub: one per process, created with the first scene that holds it and
// kept across scene loads. Its children carry the service managers.
//
//   TalvexServices::Create();   // once at start (app/); a second hub removes itself

#include "engine/Component.h"
#include "engine/Object.h"

class AdMediationManager;
class AppOpenAdManager;
class AttributionManager;
class PlatformAnalyticsManager;
class ProductAnalyticsManager;

class TalvexServices : public engine::Component {
public:
    static constexpr const char* CLASS_TAG = "[TalvexServices] ";

    static TalvexServices* Instance() { return instance_.Get(); }

    ::AdMediationManager* AdMediationManager() const { return adMediation_; }
    ::PlatformAnalyticsManager* PlatformAnalyticsManager() const { return platformAnalytics_; }
    ::ProductAnalyticsManager* ProductAnalyticsManager() const { return productAnalytics_; }
    ::AttributionManager* AttributionManager() const { return attribution_; }

    void Awake() override;
    void Start() override { Initialize(); }
    void Initialize();

    // Builds the hub node with its children, fields taken from the build settings.
    static TalvexServices* Create();

private:
    static inline engine::Ref<TalvexServices> instance_;
    ::AdMediationManager* adMediation_ = nullptr;
    ::PlatformAnalyticsManager* platformAnalytics_ = nullptr;
    ::ProductAnalyticsManager* productAnalytics_ = nullptr;
    ::AttributionManager* attribution_ = nullptr;
};

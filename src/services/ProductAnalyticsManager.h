#pragma once
// Analytics of the product-analytics service. Its SDK is the game's AnalyticsUploader, pointed
// at the product-analytics endpoint with the API key (settings); it also sends its own session
// start and end events. LogEvent never throws: a failure is logged and dropped.

#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "services/AnalyticsLog.h"

class ProductAnalyticsManager : public engine::Component {
public:
    static constexpr const char* CLASS_TAG = "[ProductAnalyticsManager] ";

    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::map<std::string, AnalyticsValue>& param);

    static ProductAnalyticsManager* instance() { return instance_.Get(); }
    void Awake() override { instance_ = this; }
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void Initialize();

    static constexpr const char* kSessionStart = "session_start";
    static constexpr const char* kSessionEnd = "session_end";

private:
    static inline engine::Ref<ProductAnalyticsManager> instance_;
    bool trackSessions_ = false;
};

/*
 * Sends product analytics events and marks where play sessions start and end. LogEvent goes
 * through Send to AnalyticsLog, whereas the session events are queued directly on the product
 * uploader. Initialize has to find both an endpoint and an API key before it configures that
 * uploader and turns session tracking on. From then on pauses and resumes add session events, and
 * Update gives the uploader its time.
 */
#include "services/ProductAnalyticsManager.h"

#include <exception>

#include "engine/GameDirs.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "foundation/BuildSettings.h"
#include "services/AnalyticsUploader.h"

namespace {

void Send(const std::string& form, const std::string& eventName, const std::map<std::string, AnalyticsValue>* param) {
    const std::string tag = std::string(ProductAnalyticsManager::CLASS_TAG) + "LogEvent(" + form + ") -> ";
    try {
        engine::Log::Debug("{}eventName = {}", tag, eventName);
        AnalyticsEvent event{AnalyticsLog::kProduct, eventName, param ? *param : std::map<std::string, AnalyticsValue>{}};
        AnalyticsLog::Send(event);
    } catch (const std::exception& e) {
        engine::Log::Error("{}Exception: {}", tag, e.what());
    } catch (...) {
        engine::Log::Error("{}Exception: unknown error", tag);
    }
}

}  // namespace

void ProductAnalyticsManager::LogEvent(const std::string& eventName) { Send("string eventName", eventName, nullptr); }

void ProductAnalyticsManager::LogEvent(const std::string& eventName,
                                       const std::map<std::string, AnalyticsValue>& param) {
    Send("string eventName, Dictionary<string, object> param", eventName, &param);
}

void ProductAnalyticsManager::Initialize() {
    AnalyticsUploader::Config config;
    config.service = AnalyticsLog::kProduct;
    config.endpoint = BuildSettings::Text(SettingKey::ProductAnalyticsEndpoint);
    config.apiKey = BuildSettings::Text(SettingKey::ProductAnalyticsApiKey);
    // One missing setting is enough to disable the uploader. Returning here also skips
    // trackSessions_, so a first start without settings queues no session events.
    if (config.endpoint.empty() || config.apiKey.empty()) {
        engine::Log::Info("{}No endpoint or API key is set; events stay in the local log", CLASS_TAG);
        AnalyticsUploader::Product().Disable();
        return;
    }
    const std::filesystem::path stateDir = engine::GameDirs::Current().state;
    if (!stateDir.empty()) config.queueFile = stateDir / "analytics-queue-product.jsonl";
    AnalyticsUploader::Product().Configure(std::move(config));
    AnalyticsUploader::Product().SetLogging(true);
    trackSessions_ = true;
    // Comes after Configure, so the first session start is queued under the new settings.
    if (AnalyticsLog::CollectionEnabled()) AnalyticsUploader::Product().EnqueueName(kSessionStart);
}

void ProductAnalyticsManager::Update() { AnalyticsUploader::Product().Tick(engine::Time::unscaledDeltaTime); }

void ProductAnalyticsManager::OnApplicationPause(bool paused) {
    // Pauses before a successful Initialize are ignored, and collection is checked anew each time,
    // so switching it off also stops session events.
    if (!trackSessions_ || !AnalyticsLog::CollectionEnabled()) return;
    AnalyticsUploader::Product().EnqueueName(paused ? kSessionEnd : kSessionStart);
}

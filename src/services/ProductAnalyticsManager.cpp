#include "services/ProductAnalyticsManager.h"

#include <exception>

#include "engine/Log.h"

namespace {

void Send(const std::string& form, const std::string& eventName, const std::map<std::string, AnalyticsValue>* param) {
    const std::string tag = std::string(ProductAnalyticsManager::CLASS_TAG) + "LogEvent(" + form + ") -> ";
    try {
        engine::Log::Warning("{}eventName = {}", tag, eventName);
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

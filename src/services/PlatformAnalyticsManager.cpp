#include "services/PlatformAnalyticsManager.h"

#include <exception>

#include "engine/Log.h"

namespace {

void Send(const std::string& form, const std::string& eventName, const std::vector<PlatformAnalyticsManager::Parameter>* param) {
    const std::string tag = std::string(PlatformAnalyticsManager::CLASS_TAG) + "LogEvent(" + form + ") -> ";
    try {
        engine::Log::Warning("{}eventName = {}", tag, eventName);
        AnalyticsEvent event{AnalyticsLog::kPlatform, eventName, {}};
        if (param)
            for (const auto& p : *param) event.params[p.name] = p.value;
        AnalyticsLog::Send(event);
    } catch (const std::exception& e) {
        engine::Log::Error("{}Exception: {}", tag, e.what());
    } catch (...) {
        engine::Log::Error("{}Exception: unknown error", tag);
    }
}

}  // namespace

void PlatformAnalyticsManager::LogEvent(const std::string& eventName) {
    Send("string eventName", eventName, nullptr);
}

void PlatformAnalyticsManager::LogEvent(const std::string& eventName, const std::vector<Parameter>& param) {
    Send("string eventName, params Parameter[] param", eventName, &param);
}

#include "services/AnalyticsLog.h"

#include <fstream>
#include <stdexcept>

#include "engine/PreferenceStore.h"

namespace {

std::vector<AnalyticsEvent>& Sent() {
    static std::vector<AnalyticsEvent> events;
    return events;
}

std::function<void(const AnalyticsEvent&)>& Provider() {
    static std::function<void(const AnalyticsEvent&)> provider;
    return provider;
}

}  // namespace

nlohmann::json AnalyticsEvent::ToJson() const {
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [key, value] : params)
        std::visit([&](const auto& v) { p[key] = v; }, value);
    return {{"service", service}, {"name", name}, {"params", std::move(p)}};
}

void AnalyticsLog::Send(const AnalyticsEvent& event) {
    if (auto& provider = Provider()) {
        provider(event);
        return;
    }
    SendLocal(event);
}

void AnalyticsLog::SendLocal(const AnalyticsEvent& event) {
    // Made before recording, so an event that cannot be written (text that is not UTF-8)
    // is neither recorded nor half-written.
    std::string line = event.ToJson().dump();
    Sent().push_back(event);
    std::filesystem::path file = FilePath();
    if (file.empty()) return;
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out) throw std::runtime_error("cannot open " + file.string());
    out << line << '\n';
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

const std::vector<AnalyticsEvent>& AnalyticsLog::SentEvents() { return Sent(); }

void AnalyticsLog::ClearSentEvents() { Sent().clear(); }

std::filesystem::path AnalyticsLog::FilePath() {
    const auto& prefs = engine::PreferenceStore::Get().FilePath();
    if (prefs.empty()) return {};
    return prefs.parent_path() / kFileName;
}

void AnalyticsLog::SetProviderForTests(std::function<void(const AnalyticsEvent&)> provider) {
    Provider() = std::move(provider);
}

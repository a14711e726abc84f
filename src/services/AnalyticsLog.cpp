/*
 * Turns each event into a JSON line, keeps it in a bounded list in memory, hands it to its
 * service's upload queue and appends the line to the log file. When a replacement provider is set,
 * Send gives the event to it and none of those steps run; otherwise SendLocal does them in that
 * order. The list and the provider are function statics, so the whole process shares them.
 */
#include "services/AnalyticsLog.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/GameDirs.h"
#include "services/AnalyticsUploader.h"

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
    for (const auto& param : params)
        std::visit([&](const auto& v) { p[param.first] = v; }, param.second);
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
    auto& sent = Sent();
    // At the default limit of 2000, a full list loses its oldest 1000 and holds 1001 once the new
    // event is in. The minimum of one lets a limit of 1 still make room, since 1 / 2 is 0.
    if (keptEvents > 0 && sent.size() >= keptEvents)
        sent.erase(sent.begin(), sent.begin() + long(std::max<size_t>(keptEvents / 2, 1)));
    sent.push_back(event);
    // Queueing comes before the file work, so a log that cannot be rotated or opened does not keep
    // the event from being uploaded.
    if (CollectionEnabled()) {
        if (event.service == kPlatform) AnalyticsUploader::Platform().Enqueue(event);
        else if (event.service == kProduct) AnalyticsUploader::Product().Enqueue(event);
    }
    std::filesystem::path file = FilePath();
    if (file.empty()) return;
    std::error_code ec;
    // A missing file sets ec, so the first event skips rotation. The + 1 is the newline.
    if (auto size = std::filesystem::file_size(file, ec); !ec && size + line.size() + 1 > maxLogBytes) {
        std::filesystem::rename(file, file.parent_path() / kPreviousFileName, ec);
        if (ec) throw std::runtime_error("cannot rotate " + file.string() + ": " + ec.message());
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out) throw std::runtime_error("cannot open " + file.string());
    out << line << '\n';
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

const std::vector<AnalyticsEvent>& AnalyticsLog::SentEvents() { return Sent(); }

void AnalyticsLog::ClearSentEvents() { Sent().clear(); }

namespace {
const engine::ResetHook kForgetSentEvents("AnalyticsLog", [] { AnalyticsLog::ClearSentEvents(); });
}  // namespace

std::filesystem::path AnalyticsLog::FilePath() {
    const std::filesystem::path dir = engine::GameDirs::Current().state;
    if (dir.empty()) return {};
    return dir / kFileName;
}

void AnalyticsLog::SetProviderForTests(std::function<void(const AnalyticsEvent&)> provider) {
    Provider() = std::move(provider);
}

/*
 * Writes log lines to stderr through spdlog, masking registered secrets on the way. Write applies
 * the masks, hands the line to the active Capture if there is one, then to the logger. One mutex
 * guards the secrets, the active capture and the writing, and it isn't recursive, so code holding
 * it must not log.
 */
#include "engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <cstdio>

namespace engine {

spdlog::logger& Log::Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("spiresiege");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(kDefaultLevel);
        if (const char* lvl = std::getenv("SPIRESIEGE_LOG"); lvl && *lvl) {
            if (auto level = ParseLevel(lvl)) l->set_level(*level);
            else
                std::fprintf(stderr,
                             "spiresiege: SPIRESIEGE_LOG=%s is not a log level (trace, debug, info, warn, error, "
                             "critical or off); showing warnings and errors\n",
                             lvl);
        }
        return l;
    }();
    return *logger;
}

std::optional<spdlog::level::level_enum> Log::ParseLevel(std::string_view name) {
    // spdlog's own names for these two are "warning" and "error"; the short forms are added here.
    if (name == "warn") return spdlog::level::warn;
    if (name == "err") return spdlog::level::err;
    // spdlog reads any unknown name as "off": only its own names count here.
    for (int i = 0; i < spdlog::level::n_levels; ++i) {
        auto level = static_cast<spdlog::level::level_enum>(i);
        const auto known = spdlog::level::to_string_view(level);
        if (name == std::string_view(known.data(), known.size())) return level;
    }
    return std::nullopt;
}

Log::Capture*& Log::ActiveCapture() {
    static Capture* active = nullptr;
    return active;
}

namespace {

std::vector<std::string>& Secrets() {
    static std::vector<std::string> secrets;
    return secrets;
}

}  // namespace

std::mutex& Log::WriteMutex() {
    static std::mutex m;
    return m;
}

void Log::Write(spdlog::level::level_enum level, const std::string& message) {
    std::lock_guard lock(WriteMutex());
    std::string text = message;
    for (const auto& secret : Secrets())
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    // The capture gets the line before the logger applies its level, so it also holds lines that
    // stderr doesn't show.
    if (Capture* c = ActiveCapture()) c->lines_.push_back({level, text});
    // Passed as an argument, not as the format, so braces in the message are printed as they are.
    Logger().log(level, "{}", text);
}

void Log::AddSecret(const std::string& secret) {
    // Very short strings are ignored, as they would blot out ordinary text. Lines already written
    // are not changed.
    if (secret.size() < 4) return;
    std::lock_guard lock(WriteMutex());
    for (const auto& s : Secrets())
        if (s == secret) return;
    Secrets().push_back(secret);
}

void Log::ClearSecretsForTests() {
    std::lock_guard lock(WriteMutex());
    Secrets().clear();
}

Log::Capture::Capture() {
    std::lock_guard lock(WriteMutex());
    // Captures nest: the newest gets the lines, and its destructor puts the previous one back.
    // They must therefore end in reverse order of creation.
    previous_ = ActiveCapture();
    ActiveCapture() = this;
}
Log::Capture::~Capture() {
    std::lock_guard lock(WriteMutex());
    ActiveCapture() = previous_;
}

bool Log::Capture::Contains(const std::string& text) const { return Count(text) > 0; }

size_t Log::Capture::Count(const std::string& text) const {
    size_t n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine

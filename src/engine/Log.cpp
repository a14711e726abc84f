#include "engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

spdlog::logger& Log::Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("spiresiege");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        if (const char* lvl = std::getenv("SPIRESIEGE_LOG")) l->set_level(spdlog::level::from_str(lvl));
        return l;
    }();
    return *logger;
}

Log::Capture*& Log::ActiveCapture() {
    static Capture* active = nullptr;
    return active;
}

void Log::Write(spdlog::level::level_enum level, const std::string& message) {
    if (Capture* c = ActiveCapture()) c->lines_.push_back({level, message});
    Logger().log(level, "{}", message);
}

void Log::SetLevel(spdlog::level::level_enum level) { Logger().set_level(level); }

Log::Capture::Capture() : previous_(ActiveCapture()) { ActiveCapture() = this; }
Log::Capture::~Capture() { ActiveCapture() = previous_; }

bool Log::Capture::Contains(const std::string& text) const { return Count(text) > 0; }

size_t Log::Capture::Count(const std::string& text) const {
    size_t n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine

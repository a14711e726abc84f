#pragma once
// Logging through spdlog. Warning and error levels are the ones the game's rules speak of.
// Tests can capture what was logged with Log::Capture (every line, whatever the level shown).
//
// stderr shows warnings and errors unless SPIRESIEGE_LOG names another level
// (trace, debug, info, warn, error, critical, off); an unknown name is refused with one line
// and the default kept.

#include <spdlog/spdlog.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    template <class... Args> static void Debug(fmt::format_string<Args...> f, Args&&... a) {
        Write(spdlog::level::debug, fmt::format(f, std::forward<Args>(a)...));
    }
    template <class... Args> static void Info(fmt::format_string<Args...> f, Args&&... a) {
        Write(spdlog::level::info, fmt::format(f, std::forward<Args>(a)...));
    }
    template <class... Args> static void Warning(fmt::format_string<Args...> f, Args&&... a) {
        Write(spdlog::level::warn, fmt::format(f, std::forward<Args>(a)...));
    }
    template <class... Args> static void Error(fmt::format_string<Args...> f, Args&&... a) {
        Write(spdlog::level::err, fmt::format(f, std::forward<Args>(a)...));
    }
    // Safe from any thread.
    static void Write(spdlog::level::level_enum level, const std::string& message);
    static constexpr spdlog::level::level_enum kDefaultLevel = spdlog::level::warn;
    // The level a SPIRESIEGE_LOG value names ("warning" is taken for "warn"); empty when unknown.
    static std::optional<spdlog::level::level_enum> ParseLevel(std::string_view name);
    // Every later line shows "***" where this text would appear (keys, access codes).
    // Texts shorter than four characters are not tracked.
    static void AddSecret(const std::string& secret);
    static void ClearSecretsForTests();

    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };
    // Collects every line logged while it lives (main-thread use in tests and tools).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<Line>& Lines() const { return lines_; }
        bool Contains(const std::string& text) const;
        size_t Count(const std::string& text) const;
        void Clear() { lines_.clear(); }

    private:
        friend class Log;
        std::vector<Line> lines_;
        Capture* previous_ = nullptr;
    };

private:
    static spdlog::logger& Logger();
    static Capture*& ActiveCapture();
    static std::mutex& WriteMutex();
};

}  // namespace engine

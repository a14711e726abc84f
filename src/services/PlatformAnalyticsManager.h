#pragma once
// Analytics of the platform services, which also own the platform start-up (a dependency check
// on a worker thread that sets isServicesReady) and push messaging. LogEvent never throws: a
// failure is logged and dropped.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "services/AnalyticsLog.h"

class PlatformAnalyticsManager : public engine::Component {
public:
    // One event parameter: a name with a 64-bit integer or a text.
    struct Parameter {
        std::string name;
        AnalyticsValue value;
        Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
        Parameter(std::string n, int v) : name(std::move(n)), value(int64_t{v}) {}
        Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
        Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    };

    static constexpr const char* CLASS_TAG = "[PlatformAnalyticsManager] ";

    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::vector<Parameter>& param);

    // False until the platform services' dependency check succeeds; written on a worker thread.
    static bool isServicesReady() { return servicesReady.load(); }
    static void SetServicesReady(bool ready) { servicesReady.store(ready); }

    // Starts the dependency check; readiness follows on a worker thread. Events go to the
    // platform endpoint (a setting) from the start, ready or not.
    void Initialize();
    void Update() override;
    static void InitializePushMessaging();
    // Push-messaging handlers (a desktop receives none; they only log).
    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const std::string& from);

    // The check itself: "Available" or what is missing (a forced status from the settings wins).
    // Runs off the main thread.
    static constexpr const char* kAvailable = "Available";
    static std::string CheckDependencies(const std::string& forcedStatus, const std::filesystem::path& dataDir);
    // Waits for a running check (tests, process end).
    static void WaitForCheck();

private:
    static inline std::atomic<bool> servicesReady{false};
};

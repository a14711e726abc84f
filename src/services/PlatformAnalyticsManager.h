#pragma once
// Analytics of the platform services. LogEvent never throws: a failure is logged and dropped.

#include <atomic>
#include <cstdint>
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

    // False until the platform services' dependency check succeeds.
    static bool isServicesReady() { return servicesReady.load(); }
    static void SetServicesReady(bool ready) { servicesReady.store(ready); }

private:
    static inline std::atomic<bool> servicesReady{false};
};

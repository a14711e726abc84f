#pragma once
// Analytics of the product-analytics service. LogEvent never throws: a failure is logged and
// dropped.

#include <map>
#include <string>

#include "engine/Component.h"
#include "services/AnalyticsLog.h"

class ProductAnalyticsManager : public engine::Component {
public:
    static constexpr const char* CLASS_TAG = "[ProductAnalyticsManager] ";

    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::map<std::string, AnalyticsValue>& param);
};

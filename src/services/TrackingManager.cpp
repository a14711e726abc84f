/*
 * Filters events by day: the check runs on each call, and a late event is dropped, not queued.
 */
#include "services/TrackingManager.h"

#include "foundation/Utils.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"

void TrackingManager::TrackDay0Event(const std::string& eventName) {
    if (!Utils::IsDay0()) return;
    PlatformAnalyticsManager::LogEvent(eventName);
    ProductAnalyticsManager::LogEvent(eventName);
}

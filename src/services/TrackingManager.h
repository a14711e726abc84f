#pragma once
// First-day events: sent to both analytics services (platform first) only on day 0.

#include <string>

class TrackingManager {
public:
    static void TrackDay0Event(const std::string& eventName);
};

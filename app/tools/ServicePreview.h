#pragma once
// `--show rewarded|app-open|rating`: plays one service flow over the battle for a look (the
// window or a headless screenshot): a rewarded video through AdMediationManager, the app-open
// splash through AppOpenAdManager, the rating pre-popup through AskRatingController on arrival
// at level 5. Each starts once the services can serve it.

#include <string>

inline constexpr const char* kServicePreviews[] = {"rewarded", "app-open", "rating"};

// Adds the driver to the current scene; false for an unknown name.
bool ScheduleServicePreview(const std::string& which);

/*
 * Copies the remote configuration into the fields once the platform services are ready. Start runs
 * a routine that registers the defaults, fetches, then fetches and activates, and the last
 * callback calls ApplyActiveValues. Both callbacks ignore their success flag, so the values active
 * at that point are applied even after a failed fetch.
 */
#include "services/GameConfigController.h"

#include "engine/Log.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/RemoteConfigService.h"

std::vector<std::pair<std::string, nlohmann::json>> GameConfigController::Defaults() {
    // The numbers repeat the field initializers in the header and must change with them.
    // Rating_AtLevels is registered as JSON text, "[5,14]", because it is read back as a string
    // and parsed.
    return {
        {"LevelToStartShowAd", int32_t{2}},
        {"D0_ShowAdEveryXTries", int32_t{3}},
        {"ShowAdEveryXTries", int32_t{2}},
        {"AdInterval", int32_t{20}},
        {"showAOAOnFirstLaunch", false},
        {"Rating_Enable", kDefaultRatingEnable},
        {"Rating_PrePopup", kDefaultRatingPrePopup},
        {"Rating_AtLevels", nlohmann::json(kDefaultRatingLevels).dump()},
        {"enableAOA", false},
    };
}

void GameConfigController::Start() { StartRoutine(FetchAndApply()); }

engine::Routine GameConfigController::FetchAndApply() {
    co_await engine::Until([] { return PlatformAnalyticsManager::isServicesReady(); });
    auto& service = RemoteConfigService::Get();
    service.SetDefaultsAsync(Defaults());
    engine::Ref<GameConfigController> self(this);
    service.FetchAsync([self](bool) {
        RemoteConfigService::Get().FetchAndActivateAsync([self](bool) {
            if (auto* c = self.Get()) c->ApplyActiveValues();
        });
    });
}

void GameConfigController::ApplyActiveValues() {
    auto& service = RemoteConfigService::Get();
    // A value that cannot be read as its type keeps the field as it is.
    auto readInt = [&](const char* key, int& field) {
        // A value beyond 32 bits wraps: 4294967298 becomes 2.
        if (auto v = service.GetValue(key).LongValue()) field = static_cast<int32_t>(*v);  // low 32 bits
    };
    auto readBool = [&](const char* key, bool& field) {
        if (auto v = service.GetValue(key).BooleanValue()) field = *v;
    };
    readInt("LevelToStartShowAd", LevelToStartShowAd);
    readInt("D0_ShowAdEveryXTries", D0_ShowAdEveryXTries);
    readInt("ShowAdEveryXTries", ShowAdEveryXTries);
    readInt("AdInterval", AdInterval);
    readBool("showAOAOnFirstLaunch", showAOAOnFirstLaunch);
    readBool("Rating_Enable", Rating_Enable);
    readBool("Rating_PrePopup", Rating_PrePopup);
    // Unlike the other fields, an unreadable list goes back to the default levels instead of
    // keeping the current ones.
    if (auto levels = RemoteConfig::ParseIntArray(service.GetValue("Rating_AtLevels").StringValue())) {
        Rating_AtLevels = *levels;
    } else {
        engine::Log::Warning("[GameConfigController] Rating_AtLevels is not a JSON array of integers; using 5, 14");
        Rating_AtLevels = kDefaultRatingLevels;
    }
    readBool("enableAOA", enableAOA);
    // Says that the copy ran, not that a fetch succeeded or that a field changed.
    applied = true;
}

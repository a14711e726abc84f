#pragma once
// The switches and numbers the remote configuration can change. Fields hold their initial
// values (equal to the in-app defaults) until the remote values are copied in, once per run,
// when the platform services are ready. Readers read the fields directly, on the main thread;
// nothing is notified of a change.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Singleton.h"

class GameConfigController : public Singleton<GameConfigController> {
public:
    static constexpr bool kDefaultRatingEnable = true;
    static constexpr bool kDefaultRatingPrePopup = false;
    static inline const std::vector<int> kDefaultRatingLevels{5, 14};

    int LevelToStartShowAd = 2;
    int D0_ShowAdEveryXTries = 3;
    int ShowAdEveryXTries = 2;
    int AdInterval = 20;
    bool Rating_Enable = kDefaultRatingEnable;
    bool Rating_PrePopup = kDefaultRatingPrePopup;
    std::vector<int> Rating_AtLevels = kDefaultRatingLevels;
    bool enableAOA = false;
    bool showAOAOnFirstLaunch = false;

    void Start() override;

    // True once the remote values have been copied in.
    bool Applied() const { return applied; }

    // The in-app defaults, in registration order.
    static std::vector<std::pair<std::string, nlohmann::json>> Defaults();
    // Copies the active values into the fields (main thread).
    void ApplyActiveValues();

private:
    engine::Routine FetchAndApply();
    bool applied = false;
};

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
    int LevelToStartShowAd = 2;
    int D0_ShowAdEveryXTries = 3;
    int ShowAdEveryXTries = 2;
    int AdInterval = 20;
    bool Rating_Enable = true;
    bool Rating_PrePopup = false;
    std::vector<int> Rating_AtLevels{5, 14};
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

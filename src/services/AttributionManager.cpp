/*
 * When the app resumes, looks for an attribution API key and, if there is one, sets a flag that
 * stops later resumes from looking again.
 */
#include "services/AttributionManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/BuildSettings.h"

void AttributionManager::Awake() {
    // Attribution connects once per game.
    static const engine::ResetHook forget("AttributionManager", [] {
        isIntialized = false;
        instance_ = nullptr;
    });
    instance_ = this;
}

void AttributionManager::OnApplicationPause(bool paused) {
    if (!paused && !isIntialized) AttributionConnect();
}

void AttributionManager::AttributionConnect() {
    // The flag stays unset here, so the next resume checks again.
    if (BuildSettings::Text(SettingKey::AttributionApiKey).empty()) {
        engine::Log::Info("{}No attribution API key is set; attribution stays off", CLASS_TAG);
        return;
    }
    isIntialized = true;
}

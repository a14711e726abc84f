/*
 * Turns won levels into free skins, with one stored integer as the meter. RecordWin reads it,
 * looks for the first locked skin, and only if there is one advances the meter, unlocking that
 * skin through the caller's SkinHelper when it fills. The returned Win describes the step.
 */
#include "meta/SkinProgress.h"

#include <algorithm>
#include <cctype>

#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "meta/ResourceController.h"
#include "meta/SkinHelper.h"
#include "meta/SkinType.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TrackingKey.h"

int SkinProgress::Wins() {
    int wins = PPrefWrapper::GetInt(GameConstant::PPrefKey::SkinProgress, 0);
    return wins >= 0 && wins < kWinsPerSkin ? wins : 0;
}

std::optional<std::string> SkinProgress::NextLockedSkin(SkinHelper& helper) {
    ResourceController* rc = ResourceController::Instance();
    if (!rc) return std::nullopt;
    for (SkinType type : AllSkinTypes()) {
        const SkinData* record = rc->GetSkinData(type);
        // A type without a record is skipped too, so the meter cannot give a skin that has no
        // data.
        if (!record || !record->unlockByAds) continue;  // free from the start
        std::string name = record->GetSkinName();
        if (!helper.HasUnlockSkin(name)) return name;
    }
    return std::nullopt;
}

SkinProgress::Win SkinProgress::RecordWin(SkinHelper& helper) {
    Win win;
    win.before = win.after = Wins();
    std::optional<std::string> next = NextLockedSkin(helper);
    // Leaves before the write, so the stored count is untouched and before equals after.
    if (!next) return win;
    win.counted = true;
    win.after = win.before + 1;
    // With 5 wins per skin, a count of 3 becomes 4, while 4 reaches 5, unlocks the skin and is
    // stored as 0.
    if (win.after >= kWinsPerSkin) {
        win.after = 0;
        helper.Unlock(*next);
        win.unlocked = next;
    }
    PPrefWrapper::SetInt(GameConstant::PPrefKey::SkinProgress, win.after);
    if (win.unlocked) {
        namespace K = GameConstant::TrackingKey;
        std::string lower = *win.unlocked;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        PlatformAnalyticsManager::LogEvent(K::skin_progress_unlock, {{K::hero_name, lower}});
        ProductAnalyticsManager::LogEvent(K::skin_progress_unlock, {{K::hero_name, AnalyticsValue(lower)}});
    }
    return win;
}

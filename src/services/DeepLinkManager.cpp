/*
 * Waits for the platform services, subscribes to links and acts on each parsed command. Store
 * pages and plain addresses open at once; a share link for a known skin also leaves a reward in
 * TwitterShareCallback, which a resume takes out and runs through RewardHero. SetHooks must come
 * before the first share link, which is ignored while hasSkinRecord is unset.
 */
#include "services/DeepLinkManager.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/platform/UrlOpener.h"
#include "foundation/BuildSettings.h"
#include "services/DeepLink.h"
#include "services/DynamicLinks.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"

void DeepLinkManager::Start() { StartRoutine(SubscribeWhenReady()); }

engine::Routine DeepLinkManager::SubscribeWhenReady() {
    co_await engine::Until([] { return PlatformAnalyticsManager::isServicesReady(); });
    engine::Ref<DeepLinkManager> self(this);
    // A launch link that is already stored is handled inside this call. The handler stays in
    // DynamicLinks for good, so it holds a Ref and not this.
    DynamicLinks::Subscribe([self](const std::string& link) {
        if (auto* m = self.Get()) m->OnDynamicLink(link);
    });
}

void DeepLinkManager::ProcessDynamicLink(const std::string& link) {
    DeepLink command = DeepLink::Parse(link);
    switch (command.kind) {
        case DeepLink::Kind::None: return;
        case DeepLink::Kind::GameUpdate: {
            std::string package = BuildSettings::Text(SettingKey::PackageId);
            if (package.empty()) {
                engine::Log::Warning("{}No package identifier is set; the store page cannot open", CLASS_TAG);
                return;
            }
            engine::UrlOpener::Open("market://details?id=" + package);
            return;
        }
        case DeepLink::Kind::OpenUrl: engine::UrlOpener::Open(command.address); return;
        case DeepLink::Kind::ShareReward: {
            if (!hooks_.hasSkinRecord || !hooks_.hasSkinRecord(command.skinName)) return;
            engine::Ref<DeepLinkManager> self(this);
            std::string name = command.skinName;
            // Stored before the address opens, so the reward is in place when the player returns.
            // A second share link before that resume replaces the first reward.
            TwitterShareCallback = [self, name] {
                if (auto* m = self.Get()) m->RewardHero(name);
            };
            engine::UrlOpener::Open(command.address);
            return;
        }
    }
}

void DeepLinkManager::OnApplicationPause(bool paused) {
    if (paused) return;
    if (!DynamicLinks::ClearLaunchLink()) return;  // the reward waits for a later resume
    if (!TwitterShareCallback) return;
    auto reward = std::move(TwitterShareCallback);
    // Cleared before the reward runs, so it is given once; a moved-from std::function is not
    // guaranteed to be empty.
    TwitterShareCallback = nullptr;
    reward();
}

void DeepLinkManager::RewardHero(const std::string& skinName) {
    if (hooks_.unlockAndWear) hooks_.unlockAndWear(skinName);
    std::string name = skinName;
    // Only the analytics name is lowered: the hook gets "KNIGHT" as written, the event is
    // "unlock_hero_knight". The cast is needed because tolower is undefined for negative char
    // values.
    for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    PlatformAnalyticsManager::LogEvent("unlock_hero", {{"hero_name", name}});
    PlatformAnalyticsManager::LogEvent("unlock_hero_" + name);
    PlatformAnalyticsManager::LogEvent("unlock_hero_" + name + "_from_twittershare");
    ProductAnalyticsManager::LogEvent("unlock_hero", {{"hero_name", AnalyticsValue(name)}});
    ProductAnalyticsManager::LogEvent("unlock_hero_" + name);
    ProductAnalyticsManager::LogEvent("unlock_hero_" + name + "_from_twittershare");
}

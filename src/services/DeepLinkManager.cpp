/*
 * Carries out the commands found in received links. Start waits for the platform services and then
 * subscribes to DynamicLinks, whose links reach ProcessDynamicLink. Every address a link opens
 * passes through the rate limit in OpenForLink. A share link pays in two steps: processing it
 * opens the address and stores a callback, and the next resume runs that callback, which records
 * the link's digest and then unlocks the skin.
 */
#include "services/DeepLinkManager.h"

#include <cctype>
#include <cstdint>
#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/platform/UrlOpener.h"
#include "foundation/BuildSettings.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "services/DeepLink.h"
#include "services/DynamicLinks.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"

namespace {

// A share-reward link as stored: FNV-1a of its full text, 16 hex digits.
std::string LinkDigest(const std::string& link) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : link) h = (h ^ c) * 1099511628211ull;
    return fmt::format("{:016x}", h);
}

// Splits the stored text at commas, oldest digest first, and skips empty pieces, so "a,,b" gives
// two entries and an empty setting gives none. Hex digests hold no comma, which keeps the split
// unambiguous.
std::vector<std::string> RewardedLinks() {
    std::vector<std::string> out;
    std::string stored = PPrefWrapper::GetString(GameConstant::PPrefKey::RewardedShareLinks);
    for (size_t start = 0; start < stored.size();) {
        size_t comma = stored.find(',', start);
        if (comma == std::string::npos) comma = stored.size();
        if (comma > start) out.push_back(stored.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

bool WasRewarded(const std::string& digest) {
    for (const auto& d : RewardedLinks())
        if (d == digest) return true;
    return false;
}

void RememberRewarded(const std::string& digest, size_t keep) {
    std::vector<std::string> links = RewardedLinks();
    links.push_back(digest);
    // Drops from the front, where the oldest digests are: with keep at 256, a 257th entry pushes
    // out one.
    if (links.size() > keep) links.erase(links.begin(), links.end() - std::ptrdiff_t(keep));
    std::string stored;
    for (const auto& d : links) stored += (stored.empty() ? "" : ",") + d;
    PPrefWrapper::SetString(GameConstant::PPrefKey::RewardedShareLinks, stored);
}

}  // namespace

void DeepLinkManager::Start() { StartRoutine(SubscribeWhenReady()); }

engine::Routine DeepLinkManager::SubscribeWhenReady() {
    co_await engine::Until([] { return PlatformAnalyticsManager::isServicesReady(); });
    // The subscription is held by DynamicLinks, not by this object, so the handler goes through a
    // Ref and does nothing once Get returns null.
    engine::Ref<DeepLinkManager> self(this);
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
            OpenForLink("market://details?id=" + package);
            return;
        }
        case DeepLink::Kind::OpenUrl: OpenForLink(command.address); return;
        case DeepLink::Kind::ShareReward: {
            // Without the hook, or for a skin it does not know, the link is dropped before any
            // address is opened or any digest stored.
            if (!hooks_.hasSkinRecord || !hooks_.hasSkinRecord(command.skinName)) return;
            const std::string digest = LinkDigest(link);
            if (WasRewarded(digest)) {
                engine::Log::Info("{}This share-reward link was rewarded before; ignored", CLASS_TAG);
                return;
            }
            // A dropped open leaves no pending reward. Past this point a newer share link replaces
            // a callback that is still waiting.
            if (!OpenForLink(command.address)) return;
            engine::Ref<DeepLinkManager> self(this);
            std::string name = command.skinName;
            TwitterShareCallback = [self, name, digest] {
                if (WasRewarded(digest)) return;
                // Stored before the reward is given, so handling the same link again finds its
                // digest.
                RememberRewarded(digest, kRememberedRewardLinks);
                if (auto* m = self.Get()) m->RewardHero(name);
            };
            return;
        }
    }
}

// Sliding window: with opens at 0, 4 and 9 s, a request at 9.5 s is dropped, while one at 10 s
// removes the first entry and goes through. Dropped requests are not recorded, so they do not
// lengthen the wait. The warning is armed again only when no open is left in the window.
bool DeepLinkManager::OpenForLink(const std::string& address) {
    const double now = engine::Time::unscaledTime;
    while (!opens_.empty() && now - opens_.front() >= kOpenWindowSeconds) opens_.pop_front();
    if (opens_.empty()) warnedThisWindow_ = false;
    if (int(opens_.size()) >= kOpensPerWindow) {
        if (!warnedThisWindow_)
            engine::Log::Warning("{}Links asked to open more than {} addresses in {:.0f} s; the rest are dropped",
                                 CLASS_TAG, kOpensPerWindow, kOpenWindowSeconds);
        warnedThisWindow_ = true;
        return false;
    }
    opens_.push_back(now);
    engine::UrlOpener::Open(address);
    return true;
}

void DeepLinkManager::OnApplicationPause(bool paused) {
    if (paused) return;
    if (!DynamicLinks::ClearLaunchLink()) return;  // the reward waits for a later resume
    if (!TwitterShareCallback) return;
    // The member is emptied before the call, because a moved-from std::function has no guaranteed
    // state; HasPendingReward is then false and a second resume cannot run the same reward.
    auto reward = std::move(TwitterShareCallback);
    TwitterShareCallback = nullptr;
    reward();
}

void DeepLinkManager::RewardHero(const std::string& skinName) {
    if (hooks_.unlockAndWear) hooks_.unlockAndWear(skinName);
    std::string name = skinName;
    // Lower case is for the event names only; the hook above gets the skin name as the link wrote
    // it. The cast matters because tolower is undefined for negative char values.
    for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    PlatformAnalyticsManager::LogEvent("unlock_hero", {{"hero_name", name}});
    PlatformAnalyticsManager::LogEvent("unlock_hero_" + name);
    PlatformAnalyticsManager::LogEvent("unlock_hero_" + name + "_from_twittershare");
    ProductAnalyticsManager::LogEvent("unlock_hero", {{"hero_name", AnalyticsValue(name)}});
    ProductAnalyticsManager::LogEvent("unlock_hero_" + name);
    ProductAnalyticsManager::LogEvent("unlock_hero_" + name + "_from_twittershare");
}

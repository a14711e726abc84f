#pragma once
// Reacts to links from the dynamic-links service: the store page ("gameupdate"), a web address
// ("openurl") or the share-for-reward flow ("twittersharereward"), whose skin is unlocked and
// worn when the player comes back to the game (the next resume), whether or not they shared.
// The skins belong to the game: it injects the two hooks at start.
// Any page can start the link handler, so two rules of this game guard it: a share-reward link
// pays once per install ("RewardedShareLinks" keeps the links already rewarded), and links may
// open at most kOpensPerWindow addresses in any kOpenWindowSeconds (more are dropped with one
// warning), so a page firing links in a loop cannot start a browser per link.

#include <deque>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class DeepLinkManager : public engine::Component {
public:
    static constexpr const char* CLASS_TAG = "[DeepLinkManager] ";

    struct Hooks {
        std::function<bool(const std::string& skinName)> hasSkinRecord;
        std::function<void(const std::string& skinName)> unlockAndWear;
    };
    static void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    void Start() override;
    void OnApplicationPause(bool paused) override;

    bool HasPendingReward() const { return bool(TwitterShareCallback); }

    static constexpr int kOpensPerWindow = 3;
    static constexpr double kOpenWindowSeconds = 10.0;
    static constexpr size_t kRememberedRewardLinks = 256;

    // Handles one link's full text (the subscription's handler).
    void ProcessDynamicLink(const std::string& link);

private:
    engine::Routine SubscribeWhenReady();
    void OnDynamicLink(const std::string& link) { ProcessDynamicLink(link); }
    void RewardHero(const std::string& skinName);
    // Opens what a link asks for, within the rate limit; false when it was dropped.
    bool OpenForLink(const std::string& address);

    std::deque<double> opens_;  // unscaled times of the latest opens
    bool warnedThisWindow_ = false;

    std::function<void()> TwitterShareCallback;
    static inline Hooks hooks_;
};

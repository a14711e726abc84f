#pragma once
// Reacts to links from the dynamic-links service: the store page ("gameupdate"), a web address
// ("openurl") or the share-for-reward flow ("twittersharereward"), whose skin is unlocked and
// worn when the player comes back to the game (the next resume), whether or not they shared.
// The skins belong to the game: it injects the two hooks at start.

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

    // Handles one link's full text (the subscription's handler).
    void ProcessDynamicLink(const std::string& link);

private:
    engine::Routine SubscribeWhenReady();
    void OnDynamicLink(const std::string& link) { ProcessDynamicLink(link); }
    void RewardHero(const std::string& skinName);

    std::function<void()> TwitterShareCallback;
    static inline Hooks hooks_;
};

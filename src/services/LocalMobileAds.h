#pragma once
// The game's own app-open provider: a full-screen splash of the game's news (LocalAdScreens).
// The same settings as the rewarded provider decide fill and failures.

#include <memory>

#include "services/MobileAdsSdk.h"

class LocalMobileAds : public MobileAdsSdk {
public:
    LocalMobileAds();
    ~LocalMobileAds() override;
    void Initialize(std::function<void()> onComplete) override;
    void LoadAppOpenAd(const std::string& adUnitId, Orientation orientation, const AdRequest& request,
                       LoadCallback done) override;

private:
    std::shared_ptr<bool> alive_;
};

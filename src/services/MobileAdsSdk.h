#pragma once
// The shape of a mobile ads SDK for app-open advertisements, as AppOpenAdManager uses it.
// Callbacks and ad events come on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A loaded app-open ad. Its owner sets the handlers before Show.
class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void Show() = 0;

    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const std::string& message)> OnAdFullScreenContentFailed;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void(const std::string& currencyCode, int64_t value)> OnAdPaid;
};

struct AdRequest {};

class MobileAdsSdk {
public:
    enum class Orientation { Portrait, Landscape };
    // `ad` is null exactly when `error` is set.
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const std::string& error)>;

    virtual ~MobileAdsSdk() = default;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId, Orientation orientation, const AdRequest& request,
                               LoadCallback done) = 0;
};

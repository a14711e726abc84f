#pragma once
// The shape of a store's in-app review API: request a review flow (review info or an error
// code's name), then launch it with that info (done, or an error code's name). Callbacks come
// on the main thread.

#include <functional>
#include <optional>
#include <string>

class StoreReviewSdk {
public:
    struct ReviewInfo {
        std::string storeAddress;
    };
    using RequestDone = std::function<void(std::optional<ReviewInfo> info, const std::string& errorCode)>;
    using LaunchDone = std::function<void(const std::string& errorCode)>;  // empty: done

    virtual ~StoreReviewSdk() = default;
    virtual void RequestReviewFlow(RequestDone done) = 0;
    virtual void LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) = 0;
};

// The desktop's review flow: the store page of the game's package, opened with the platform's
// opener. Needs the package identifier (a setting).
class LocalStoreReview : public StoreReviewSdk {
public:
    void RequestReviewFlow(RequestDone done) override;
    void LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) override;
};

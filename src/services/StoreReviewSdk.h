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

// The desktop's review flow. A desktop store has no review sheet of its own, so the game's sheet
// (set by the battle scene) takes its place: launching shows it, and it answers once the player
// leaves it; only its Rate button opens the store page, the web page of the game's package
// (the package identifier is a setting). Without a sheet the launch fails ("NoReviewSheet").
class LocalStoreReview : public StoreReviewSdk {
public:
    static constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=";
    // Shows the sheet and returns true, or returns false when it cannot (its scene is gone).
    using Sheet = std::function<bool(const ReviewInfo& info, LaunchDone done)>;
    static void SetSheet(Sheet sheet);

    void RequestReviewFlow(RequestDone done) override;
    void LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) override;
};

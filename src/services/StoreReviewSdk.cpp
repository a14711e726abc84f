#include "services/StoreReviewSdk.h"

#include "engine/MainThread.h"
#include "engine/platform/UrlOpener.h"
#include "foundation/BuildSettings.h"

void LocalStoreReview::RequestReviewFlow(RequestDone done) {
    std::string package = BuildSettings::Text(SettingKey::PackageId);
    engine::MainThread::Post([done, package] {
        if (package.empty()) done(std::nullopt, "NoPackageIdentifier");
        else done(ReviewInfo{"market://details?id=" + package}, "");
    });
}

void LocalStoreReview::LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) {
    // Opens right away on the calling thread; only the answer is posted.
    bool opened = engine::UrlOpener::Open(info.storeAddress);
    engine::MainThread::Post([done, opened] { done(opened ? "" : "StoreNotOpened"); });
}

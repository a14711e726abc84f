/*
 * Answers the review API on the desktop from one process-wide sheet callback, which SetSheet
 * replaces. A request yields the store page address built from the package setting, or an error
 * name when that setting is empty.
 */
#include "services/StoreReviewSdk.h"

#include "engine/MainThread.h"
#include "foundation/BuildSettings.h"

namespace {

LocalStoreReview::Sheet& SheetSlot() {
    static LocalStoreReview::Sheet sheet;
    return sheet;
}

}  // namespace

void LocalStoreReview::SetSheet(Sheet sheet) { SheetSlot() = std::move(sheet); }

void LocalStoreReview::RequestReviewFlow(RequestDone done) {
    std::string package = BuildSettings::Text(SettingKey::PackageId);
    engine::MainThread::Post([done, package] {
        if (package.empty()) done(std::nullopt, "NoPackageIdentifier");
        else done(ReviewInfo{kStorePage + package}, "");
    });
}

void LocalStoreReview::LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) {
    // The sheet answers when the player leaves it; that may be much later.
    if (Sheet& sheet = SheetSlot(); sheet && sheet(info, done)) return;
    engine::MainThread::Post([done] { done("NoReviewSheet"); });
}

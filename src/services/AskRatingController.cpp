/*
 * Decides on a new level whether to ask for a rating, and runs the store's review flow. OnNewLevel
 * checks the configuration and the saved IsRated mark, then ShowAskRatingPopup either opens the
 * pre-popup, whose yes button leads to ShowNativeRating, or goes there directly. ShowNativeRating
 * sets the mark and starts the routine that first requests the review and then launches it.
 */
#include "services/AskRatingController.h"

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "services/GameConfigController.h"

namespace {

std::unique_ptr<StoreReviewSdk>& SdkSlot() {
    static std::unique_ptr<StoreReviewSdk> sdk;
    return sdk;
}

}  // namespace

StoreReviewSdk& AskRatingController::Sdk() {
    auto& sdk = SdkSlot();
    if (!sdk) sdk = std::make_unique<LocalStoreReview>();
    return *sdk;
}

void AskRatingController::SetSdk(std::unique_ptr<StoreReviewSdk> sdk) { SdkSlot() = std::move(sdk); }

void AskRatingController::OnNewLevel(int level) {
    // Without the configuration object the initial values apply.
    const GameConfigController* config = GameConfigController::Instance();
    bool enabled = config ? config->Rating_Enable : GameConfigController::kDefaultRatingEnable;
    const std::vector<int>& levels = config ? config->Rating_AtLevels : GameConfigController::kDefaultRatingLevels;
    if (!enabled || PPrefWrapper::HasKey(GameConstant::PPrefKey::IsRated)) return;
    // The level must match exactly: with the default 5 and 14, level 5 asks and level 6 does not,
    // and a listed level that was skipped is not made up for later.
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) return;
    ShowAskRatingPopup();
}

void AskRatingController::ShowAskRatingPopup() {
    const GameConfigController* config = GameConfigController::Instance();
    bool prePopup = config ? config->Rating_PrePopup : GameConfigController::kDefaultRatingPrePopup;
    if (prePopup) {
        // IsRated is not set here, so a player who does not press yes is asked again at the next
        // listed level.
        if (auto* popup = popupAskRating.Get()) popup->SetActive(true);
        return;
    }
    ShowNativeRating();
}

void AskRatingController::OnYestBtnClick() {
    if (auto* popup = popupAskRating.Get()) popup->SetActive(false);
    ShowNativeRating();
}

void AskRatingController::ShowNativeRating() {
    if (PPrefWrapper::HasKey(GameConstant::PPrefKey::IsRated)) return;
    // Marked before the flow starts, so a request that fails or is stopped still counts as the one
    // for this install.
    PPrefWrapper::SetInt(GameConstant::PPrefKey::IsRated, 1);
    if (reviewRoutine_) StopRoutine(reviewRoutine_);
    reviewRoutine_ = StartRoutine(CreateStoreReview());
}

engine::Routine AskRatingController::CreateStoreReview() {
    StoreReviewSdk& review = Sdk();
    // Shared with the callbacks, which may come after this routine is stopped.
    struct Outcome {
        bool done = false;
        std::optional<StoreReviewSdk::ReviewInfo> info;
        std::string error;
    };
    auto request = std::make_shared<Outcome>();
    review.RequestReviewFlow([request](std::optional<StoreReviewSdk::ReviewInfo> info, const std::string& error) {
        request->info = std::move(info);
        request->error = error;
        request->done = true;
    });
    // Plain pointers in the waits: the outcomes live in this frame (g++ 12 mishandles captured
    // shared_ptr temporaries in co_await operands).
    Outcome* requested = request.get();
    co_await engine::Until([requested] { return requested->done; });
    // Without review info there is nothing to launch, so the routine ends here.
    if (!request->info) co_return;
    // The launch needs its own outcome: done is already true in the first one and would end the
    // second wait at once.
    auto launch = std::make_shared<Outcome>();
    review.LaunchReviewFlow(*request->info, [launch](const std::string& error) {
        launch->error = error;
        launch->done = true;
    });
    Outcome* launched = launch.get();
    co_await engine::Until([launched] { return launched->done; });
    if (!launch->error.empty()) engine::Log::Error("Store review get error: {}", launch->error);
}

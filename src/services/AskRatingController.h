#pragma once
// Asks for a store rating on arrival at the configured levels (GameConfigController), through
// the game's own pre-popup when configured, then starts the store's review flow once per
// install ("IsRated"). The level controller's new-level hook calls OnNewLevel (the battle
// scene wires it).

#include <memory>

#include "engine/Node.h"
#include "foundation/Singleton.h"
#include "services/StoreReviewSdk.h"

class AskRatingController : public Singleton<AskRatingController> {
public:
    // The pre-popup; its yes button is bound to OnYestBtnClick.
    engine::Ref<engine::Node> popupAskRating;

    void OnNewLevel(int level);
    void OnYestBtnClick();

    static StoreReviewSdk& Sdk();
    static void SetSdk(std::unique_ptr<StoreReviewSdk> sdk);

private:
    void ShowAskRatingPopup();
    void ShowNativeRating();
    engine::Routine CreateStoreReview();
    engine::RoutineHandle reviewRoutine_;
};

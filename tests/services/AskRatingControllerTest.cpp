/*
 * Checks at which levels AskRatingController asks for a store review, and that it does so once.
 * OnNewLevel either starts the review directly or opens a popup first, whose yes button starts it.
 * A stored key marks the player as rated and blocks later requests, so the tests follow that key
 * along with the counters of a scripted store SDK.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Node.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "services/AskRatingController.h"
#include "services/GameConfigController.h"
#include "support/EngineFixture.h"

namespace {

class ScriptedReview : public StoreReviewSdk {
public:
    // Answers are posted to the main thread, not given inside the call, so tests must run frames.
    // The launch is posted from within the request's answer, hence three frames rather than one.
    void RequestReviewFlow(RequestDone done) override {
        ++requests;
        engine::MainThread::Post([this, done] {
            if (requestError.empty()) done(ReviewInfo{"market://details?id=x"}, "");
            else done(std::nullopt, requestError);
        });
    }
    void LaunchReviewFlow(const ReviewInfo&, LaunchDone done) override {
        ++launches;
        engine::MainThread::Post([this, done] { done(launchError); });
    }
    int requests = 0, launches = 0;
    std::string requestError, launchError;
};

class AskRatingControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto owned = std::make_unique<ScriptedReview>();
        review = owned.get();
        AskRatingController::SetSdk(std::move(owned));
        Node* n = engine::Node::Create("Rating");
        config = n->AddComponent<GameConfigController>();
        rating = n->AddComponent<AskRatingController>();
        popup = engine::Node::Create("PopupAskRating");
        popup->SetActive(false);
        rating->popupAskRating = popup;
    }
    void TearDown() override {
        AskRatingController::SetSdk(nullptr);
        EngineTest::TearDown();
    }
    using Node = engine::Node;
    bool Rated() const { return PPrefWrapper::HasKey(GameConstant::PPrefKey::IsRated); }
    ScriptedReview* review = nullptr;
    GameConfigController* config = nullptr;
    AskRatingController* rating = nullptr;
    Node* popup = nullptr;
};

TEST_F(AskRatingControllerTest, WithTheDefaultsLevelFiveStartsTheReviewAndFourteenAsksNothing) {
    for (int level : {2, 3, 4}) rating->OnNewLevel(level);
    EXPECT_FALSE(Rated());
    rating->OnNewLevel(5);
    // Already set before a frame runs, so the mark does not wait for the store's answer.
    EXPECT_TRUE(Rated());
    EXPECT_EQ(PPrefWrapper::GetInt(GameConstant::PPrefKey::IsRated), 1);
    RunFrames(3);
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(review->launches, 1);
    EXPECT_FALSE(popup->ActiveSelf());
    // Fourteen is a listed level too, as the next test shows; here the stored key stops it.
    rating->OnNewLevel(14);
    RunFrames(3);
    EXPECT_EQ(review->requests, 1);
}

TEST_F(AskRatingControllerTest, APrePopupClosedWithoutYesAsksAgainAtTheNextListedLevel) {
    config->Rating_PrePopup = true;
    rating->OnNewLevel(5);
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_FALSE(Rated());
    popup->SetActive(false);  // "later"
    // Nine is not in the default list, so the popup stays closed although the player is still
    // unrated.
    rating->OnNewLevel(9);
    EXPECT_FALSE(popup->ActiveSelf());
    rating->OnNewLevel(14);
    EXPECT_TRUE(popup->ActiveSelf());
    rating->OnYestBtnClick();
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_TRUE(Rated());
    RunFrames(3);
    EXPECT_EQ(review->launches, 1);
}

TEST_F(AskRatingControllerTest, RemoteLevelsAndTheMasterSwitchDecide) {
    // The list replaces the defaults, so five no longer counts. Seven is tried twice: while
    // switched off it leaves no mark, and so it still works afterwards.
    config->Rating_AtLevels = {3, 7, 20};
    rating->OnNewLevel(5);
    EXPECT_FALSE(Rated());
    config->Rating_Enable = false;
    rating->OnNewLevel(7);
    EXPECT_FALSE(Rated());
    config->Rating_Enable = true;
    rating->OnNewLevel(7);
    EXPECT_TRUE(Rated());
}

TEST_F(AskRatingControllerTest, AFailedLaunchLogsItsCodeAFailedRequestIsSilentAndBothStayRated) {
    review->launchError = "PlayStoreNotFound";
    engine::Log::Capture log;
    rating->OnNewLevel(5);
    RunFrames(3);
    EXPECT_EQ(log.Count("Store review get error: PlayStoreNotFound"), 1u);
    EXPECT_TRUE(Rated());

    // Without this the first half's mark would block level 14. The launch count is not reset, so
    // it stays at 1 below.
    engine::PreferenceStore::Get().DeleteKey(GameConstant::PPrefKey::IsRated);
    review->requestError = "NoPackageIdentifier";
    // Removes the first half's error line, which the Contains check below would otherwise find.
    log.Clear();
    rating->OnNewLevel(14);
    RunFrames(3);
    EXPECT_EQ(review->launches, 1) << "a failed request launches nothing";
    EXPECT_FALSE(log.Contains("Store review get error"));
    EXPECT_TRUE(Rated());
}

}  // namespace

// The desktop's review sheet on the real battle scene: it appears on arrival at a rating level,
// opens nothing until Rate, and reports a failed open once.
#include "presentation/StoreReview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/BattleScene.h"
#include "battle/KeyboardControl.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIElement.h"
#include "presentation/PopupSetting.h"
#include "foundation/BuildSettings.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "level/LevelController.h"
#include "services/AskRatingController.h"
#include "services/GameConfigController.h"
#include "support/EngineFixture.h"
#include "support/SimHarness.h"

namespace {

// Plays the real battle scene up to a rating level and follows the review flow from there. Store
// pages are not opened: the URL opener's process start is replaced by a recorder, and `opened`
// holds the argument list of each attempt. StartAt builds the scene at a level, Advance brings the
// arrival that triggers the flow, and Press or PressKey answers it.
class StoreReviewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The package id ends up in the store page address that the first test compares.
        BuildSettings::SetForTests({{"app.packageId", "com.spiresiege.game"}});
        AskRatingController::SetSdk(nullptr);  // the desktop's own review flow
        // Reports success without starting a program. The lambda holds `this`, so TearDown must
        // remove it before the fixture goes.
        engine::UrlOpener::SetSpawnerForTests([this](const std::vector<std::string>& argv) {
            opened.push_back(argv);
            return true;
        });
        std::string sheet;
        // Fourteen levels, because the tests arrive at level 5 and, in one of them, at level 14.
        for (int n = 1; n <= 14; ++n) sheet += Level(n, 4, {"MC,100,SWORD_1,5"});
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(sheet));
        // Every kind already introduced: no codex card covers the sheet.
        PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo,
                                "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]");
    }
    void TearDown() override {
        engine::UrlOpener::SetSpawnerForTests(nullptr);
        LocalStoreReview::SetSheet(nullptr);
        EngineTest::TearDown();
        BuildSettings::SetForTests(nlohmann::json::object());
        // The level list is static and would otherwise carry these small levels into other tests.
        LevelController::levelDatas.clear();
    }
    void StartAt(int level, bool prePopup) {
        // The config exists before the scene is built, so the rating flow finds the pre-popup
        // choice already made.
        config = engine::Node::Create("Config")->AddComponent<GameConfigController>();
        config->Rating_PrePopup = prePopup;
        BattleSceneOptions options;
        options.startLevel = level;
        BuildBattleScene(options);
        // Lets the opening overview finish before the test acts.
        RunFor(BattleSceneOptions::kOverviewSeconds);
        review = engine::Scene::Current().FindComponent<StoreReview>();
        ASSERT_NE(review.Get(), nullptr);
    }
    // Arrival at the next level in order, as the skin popup's next-level button does it.
    void Advance() {
        LevelController::Instance()->NextLevel();
        RunFor(1.f);
    }
    static bool Rated() { return PPrefWrapper::HasKey(GameConstant::PPrefKey::IsRated); }
    // Searches depth first and returns the first match, which may be the root itself; null when
    // the root is null or nothing matches.
    static engine::Node* FindNamed(engine::Node* root, const std::string& name) {
        if (!root || root->Name() == name) return root;
        for (auto& child : root->Children())
            if (engine::Node* n = FindNamed(child.get(), name)) return n;
        return nullptr;
    }
    // Presses a shown button under `root` at its centre, through the pointer as a mouse would.
    void Press(engine::Node* root, const char* name) {
        engine::Node* button = FindNamed(root, name);
        ASSERT_NE(button, nullptr) << name;
        // The button must be active together with its parents; a tap on a hidden one would prove
        // nothing.
        ASSERT_TRUE(button->GetComponent<engine::UIButton>() && button->ActiveInHierarchy()) << name;
        engine::Rect r = button->GetComponent<engine::UIElement>()->CanvasRect();
        engine::Input::Tap({r.x + r.w / 2, r.y + r.h / 2});
        RunFrames(2);
    }
    void PressKey(engine::Key k) {
        engine::KeyEvent e;
        e.key = k;
        engine::Input::PushKey(e);
        RunFrames(2);
    }
    // Null while there is no rating controller or it has no popup.
    engine::Node* PrePopup() const {
        auto* rating = AskRatingController::Instance();
        return rating ? rating->popupAskRating.Get() : nullptr;
    }

    std::vector<std::vector<std::string>> opened;
    GameConfigController* config = nullptr;
    engine::Ref<StoreReview> review;
    NoSynthesis noSynthesis;
};

TEST_F(StoreReviewTest, ArrivingAtLevelFiveShowsTheSheetAndOnlyRateOpensTheStorePage) {
    StartAt(4, false);
    EXPECT_FALSE(review->IsShown());
    // Moves from level 4 to 5, the arrival that asks for a rating; starting at 4 showed nothing.
    Advance();
    EXPECT_TRUE(Rated()) << "stored when the flow starts";
    EXPECT_TRUE(review->IsShown());
    EXPECT_TRUE(opened.empty()) << "nothing opens by itself";
    // Waits to catch a page that opens after a delay without a press.
    RunFor(5.f);
    EXPECT_TRUE(opened.empty());
    engine::Log::Capture log;
    Press(review->GetNode(), "YesButton");
    EXPECT_FALSE(review->IsShown());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "https://play.google.com/store/apps/details?id=com.spiresiege.game"}));
    // A few more frames, so that an error reported after the press would still reach the captured
    // log.
    RunFrames(3);
    EXPECT_FALSE(log.Contains("Store review get error"));
}

TEST_F(StoreReviewTest, LaterAndEscapeCloseWithoutOpeningAndNothingAsksAgain) {
    struct Case { const char* what; bool escape; };
    for (Case c : {Case{"Later", false}, Case{"Esc", true}}) {
        // The first pass leaves the rated mark stored, and with it the second would show no sheet.
        // Engine and preferences therefore start afresh, which also means storing the introduced
        // kinds again.
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        opened.clear();
        PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo,
                                "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]");
        StartAt(4, false);
        Advance();
        ASSERT_TRUE(review->IsShown()) << c.what;
        if (c.escape) PressKey(engine::Key::Escape);
        else Press(review->GetNode(), "LaterButton");
        EXPECT_FALSE(review->IsShown()) << c.what;
        // The settings panel also answers to Esc, so the key that closes the sheet must not go on
        // to open it. Without a keyboard control there is no panel to check.
        auto* settings = KeyboardControl::Instance() ? KeyboardControl::Instance()->popupSetting.Get() : nullptr;
        EXPECT_FALSE(settings && settings->IsShown()) << c.what << ": the same Esc opened no settings";
        EXPECT_TRUE(opened.empty()) << c.what;
        EXPECT_TRUE(Rated()) << c.what;
        // Jumps to 13 so that Advance arrives at 14, another level that would ask if the rated
        // mark were not stored.
        LevelController::Instance()->SetCurrentLevel(13);
        Advance();
        EXPECT_FALSE(review->IsShown()) << c.what << ": level 14 asks nothing once rated";
    }
}

TEST_F(StoreReviewTest, AFailedOpenIsLoggedOnce) {
    // A desktop without the opener: starting it fails for real.
    engine::UrlOpener::SetSpawnerForTests(nullptr);
    struct PathGuard {
        std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        // With PATH leading nowhere, the opener program cannot be found. The destructor puts the
        // old value back when the test ends, also after a failed ASSERT.
        PathGuard() { ::setenv("PATH", "/nonexistent-spiresiege-test", 1); }
        ~PathGuard() { ::setenv("PATH", saved.c_str(), 1); }
    } noOpener;
    StartAt(4, false);
    Advance();
    // Capturing starts only after the scene is up, so the line count below covers the press and
    // nothing from the start.
    engine::Log::Capture log;
    Press(review->GetNode(), "YesButton");
    RunFrames(3);
    // This count and the total of one line together show that the failure is reported once and in
    // no second wording.
    EXPECT_EQ(log.Count("Store review get error: " + std::string(StoreReview::kNotOpened)), 1u);
    EXPECT_EQ(log.Lines().size(), 1u) << "and nothing else about it";
    EXPECT_FALSE(review->IsShown());
}

TEST_F(StoreReviewTest, WithThePrePopupOnTheQuestionComesFirst) {
    StartAt(4, true);
    Advance();
    ASSERT_NE(PrePopup(), nullptr);
    EXPECT_TRUE(PrePopup()->ActiveSelf());
    EXPECT_FALSE(review->IsShown());
    // The rated mark is still missing while the question is open; it is stored when yes starts the
    // flow, not when the question appears.
    EXPECT_FALSE(Rated());
    Press(PrePopup(), "YesButton");
    EXPECT_FALSE(PrePopup()->ActiveSelf());
    EXPECT_TRUE(Rated());
    EXPECT_TRUE(review->IsShown()) << "the question's yes starts the review flow";
    EXPECT_TRUE(opened.empty());
    // Second yes, this time on the sheet: the question's yes only led here, and the store page
    // opens from this one.
    Press(review->GetNode(), "YesButton");
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace

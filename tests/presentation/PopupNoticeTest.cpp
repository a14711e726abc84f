// The notice, win, more-games popups and the store button.
#include <gtest/gtest.h>

#include <set>

#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/MoreGameButton.h"
#include "presentation/PopupAdNotify.h"
#include "presentation/PopupMoreGame.h"
#include "presentation/PopupWin.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Gives each test a canvas to build its popup under. The popups are tapped through Input, so a
// test waits 0.6 s for the pop-in before it aims at a button.
class PopupNoticeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = Node::Create("Canvas");
        canvas->AddComponent<UICanvas>();
    }
    void TearDown() override {
        // The spawner is global and the store test's lambda refers to a local vector, so it must
        // be removed before anything else can call it.
        UrlOpener::SetSpawnerForTests(nullptr);
        EngineTest::TearDown();
    }
    // Returns the middle of the element's box, the point to tap. The node must carry a UIElement.
    static Vec2 Centre(Node* n) {
        Rect r = n->GetComponent<UIElement>()->CanvasRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    Node* canvas = nullptr;
};

}  // namespace

TEST_F(PopupNoticeTest, NoticeShowsItsTextAndTheCloseButtonOnlyWhenAsked) {
    PopupAdNotify* notice = PopupAdNotify::Build(canvas);
    notice->Show("Loading...", false);
    RunFor(0.6f);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_FALSE(notice->CloseButtonShown());
    // The veil takes every tap: nothing closes it but the flow.
    Input::Tap({270, 900});
    RunFrames(1);
    EXPECT_TRUE(notice->IsShown());

    // Shows again without hiding first: the open notice has to take the new text and bring up its
    // close button.
    notice->Show("The video could not be shown.", true);
    RunFor(0.6f);
    ASSERT_TRUE(notice->CloseButtonShown());
    EXPECT_EQ(notice->content.Get()->text, "The video could not be shown.");
    Input::Tap(Centre(notice->closeButton.Get()));
    RunFrames(1);
    EXPECT_FALSE(notice->IsShown());
}

TEST_F(PopupNoticeTest, JapaneseNoticesWrapAndFitTheirBox) {
    // Layout needs a renderer to measure the text with; nothing is drawn, so a small one will do.
    auto renderer = Renderer::Software(64, 64);
    ASSERT_TRUE(renderer);
    PopupAdNotify* notice = PopupAdNotify::Build(canvas);
    Localization::Get().SetLanguage("Japanese");
    for (const char* key : {"WATCH_AD_FAIL", "WATCH_AD_CLOSE", "LOADING"}) {
        notice->Show(Localization::Get().Translate(key), true);
        const UIText::Fit& fit = notice->content.Get()->Layout(*renderer);
        EXPECT_TRUE(fit.fits) << key;
        EXPECT_GE(fit.fontSize, 24.f) << key << " stays readable";
        // The loading text is exempt from the wrapping check; the other two must break into at
        // least two lines.
        if (std::string(key) != "LOADING") {
            EXPECT_GE(fit.lines.size(), 2u) << key << " wraps";
        }
    }
}

TEST_F(PopupNoticeTest, WinPopupShowsOneOfItsPictures) {
    PopupWin* win = PopupWin::Build(canvas);
    ASSERT_EQ(win->winSprites.size(), 3u);
    std::set<int> seen;
    // If the pictures are drawn evenly, the chance that 40 showings miss one of the three is about
    // 3 * (2/3)^40, or 3 in 10 million.
    for (int i = 0; i < 40; ++i) {
        win->Show();
        // Stops before a negative index is cast to size_t, which would turn it into a huge one.
        ASSERT_GE(win->ShownSprite(), 0);
        EXPECT_EQ(win->winImg.Get()->icon.size(), win->winSprites[size_t(win->ShownSprite())].size());
        seen.insert(win->ShownSprite());
    }
    EXPECT_EQ(seen.size(), 3u) << "every picture comes up";
    int continued = 0;
    win->onContinue = [&] { ++continued; };
    RunFor(0.6f);
    Input::Tap(Centre(win->GetNode()->Find("Content/ContinueButton")));
    RunFrames(1);
    EXPECT_FALSE(win->IsShown());
    EXPECT_EQ(continued, 1);
}

TEST_F(PopupNoticeTest, MoreGamesExplainsThenOpensTheStoreWithoutAShell) {
    std::vector<std::vector<std::string>> spawned;
    // Takes the place of the real launcher: it records the argument list and reports success, so
    // no browser opens during the test.
    UrlOpener::SetSpawnerForTests([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    PopupMoreGame* popup = PopupMoreGame::Build(canvas);
    popup->Show();
    RunFor(0.6f);
    EXPECT_EQ(popup->contentText.Get()->text, popup->content);
    Localization::Get().SetLanguage("Japanese");
    // The popup is not shown again after the language change, so the open text must have updated
    // itself.
    EXPECT_NE(popup->contentText.Get()->text, popup->content) << "translated after a language change";

    Input::Tap(Centre(popup->GetNode()->Find("Content/MoreGameButton")));
    RunFrames(1);
    ASSERT_EQ(spawned.size(), 1u);
    // The address arrives as one whole argument, the last in the list, so no shell has to split or
    // quote it.
    EXPECT_EQ(spawned[0].back(), MoreGameButton::kStoreSearchWeb);
    EXPECT_FALSE(popup->IsShown());
}

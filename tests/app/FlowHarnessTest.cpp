// The flow harness: which popups it reports open and in what order, which buttons it can press,
// and that a press counts only when the button itself took it.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIName.h"
#include "presentation/UiStyle.h"
#include "support/EngineFixture.h"
#include "tools/FlowHarness.h"

using engine::Node;
using engine::UIName;

namespace {

// Builds its popups from bare nodes under one canvas and then asks the harness about them, so no
// game scene is needed. The order of the Popup calls is the stacking order: a later one lies above
// an earlier one.
class FlowHarnessTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first, and the canvas must exist before Popup is called, which
        // uses it as the parent.
        EngineTest::SetUp();
        canvas = Node::Create("Canvas");
        canvas->AddComponent<engine::UICanvas>();
    }
    // A full-screen popup with a veil (it keeps presses off what lies under it) and one button.
    Node* Popup(const char* name, const char* button, int* clicks, float y = 0.f) {
        Node* root = Node::Create(name, canvas);
        root->AddComponent<UIName>(UIName::POPUP, name);
        UiStyle::Dim(root);
        // The click handler keeps the pointer itself, so the caller's counter must still exist
        // whenever the button is pressed.
        UiStyle::PhraseButton(root, "Button", {0.f, y}, {200.f, 80.f}, UiStyle::kGreen, UiStyle::kGreenDark, button,
                              {180.f, 60.f}, 30.f, [clicks] { ++*clicks; });
        return root;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& p : FlowHarness::OpenPopups()) names.push_back(p.name);
        return names;
    }
    Node* canvas = nullptr;
};

TEST_F(FlowHarnessTest, PopupsAreListedTopmostFirstWithTheirPressableButtons) {
    int clicks = 0;
    Popup("Lower", "OK", &clicks);
    Node* upper = Popup("Upper", "CLOSE", &clicks);
    Node* hidden = Popup("Hidden", "RESTART", &clicks);
    // Created last, this popup would be listed first if it were active; the expected list shows
    // that inactive ones are left out.
    hidden->SetActive(false);
    RunFrames(1);
    auto popups = FlowHarness::OpenPopups();
    ASSERT_EQ(Names(), (std::vector<std::string>{"Upper", "Lower"}));
    EXPECT_EQ(popups[0].buttons, std::vector<std::string>{"CLOSE"});
    EXPECT_EQ(popups[1].buttons, std::vector<std::string>{"OK"});

    // A button that cannot be clicked is not offered.
    upper->Find("Button")->GetComponent<engine::UIButton>()->SetInteractable(false);
    // Upper stays at index 0 with an empty button list: the popup is still open, only its button
    // is gone.
    EXPECT_TRUE(FlowHarness::OpenPopups()[0].buttons.empty());
    EXPECT_FALSE(FlowHarness::Press("CLOSE"));
}

TEST_F(FlowHarnessTest, APressCountsOnlyWhenTheButtonTookIt) {
    int lowerClicks = 0, upperClicks = 0;
    // The offset of 200 is more than the button height of 80, so the two buttons do not overlap
    // and only the veil can stop the press on OK.
    Popup("Lower", "OK", &lowerClicks, 200.f);
    Node* upper = Popup("Upper", "CLOSE", &upperClicks);
    RunFrames(1);
    // The upper popup's veil covers the lower popup's button: the press lands on the veil.
    EXPECT_FALSE(FlowHarness::Press("OK"));
    EXPECT_EQ(lowerClicks, 0);
    EXPECT_TRUE(FlowHarness::Press("CLOSE"));
    EXPECT_EQ(upperClicks, 1);
    upper->SetActive(false);
    EXPECT_TRUE(FlowHarness::Press("OK"));
    // Still exactly one click: the press refused earlier was not delivered late.
    EXPECT_EQ(lowerClicks, 1);
    EXPECT_FALSE(FlowHarness::Press("NOT_THERE"));
}

TEST_F(FlowHarnessTest, OfTwoButtonsOfOneNameTheTopmostIsPressed) {
    int lowerClicks = 0, upperClicks = 0;
    // Both buttons have the same name and position, so only the stacking order can decide which
    // counter goes up.
    Popup("Lower", "OK", &lowerClicks);
    Popup("Upper", "OK", &upperClicks);
    RunFrames(1);
    EXPECT_TRUE(FlowHarness::Press("OK"));
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);
}

TEST_F(FlowHarnessTest, KeyNamesAreTheWindowsKeys) {
    using engine::Key;
    const struct {
        const char* name;
        Key key;
        bool alt;
    } cases[] = {{"Escape", Key::Escape, false}, {"Return", Key::Enter, false}, {"Left", Key::Left, false},
                 {"F11", Key::F11, false},       {"m", Key::M, false},          {"r", Key::R, false},
                 {"z", Key::Z, false},           {"Alt+Return", Key::Enter, true}};
    for (const auto& c : cases) {
        auto key = FlowHarness::ParseKey(c.name);
        // Must be an ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->key, c.key) << c.name;
        EXPECT_EQ(key->alt, c.alt) << c.name;
        EXPECT_TRUE(key->down) << c.name;
    }
    // Near misses give no key at all: a shortened name, a doubled letter, a modifier with nothing
    // after it.
    for (const char* bad : {"", "Esc", "mm", "F12", "Alt+", "1"}) EXPECT_FALSE(FlowHarness::ParseKey(bad)) << bad;
}

}  // namespace

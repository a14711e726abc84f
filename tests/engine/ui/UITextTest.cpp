/*
 * Checks how UIText fits a string into its box: Layout settles on a font size and splits the text
 * into lines, and the tests measure those lines again with the same renderer. The fixture builds a
 * canvas with one label and a small software renderer; each test sets the label's fields first and
 * then calls Layout. The cases cover wrapping and shrinking, line starts in Japanese, and text too
 * long for the smallest size.
 */
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UICanvas.h"
#include "support/EngineFixture.h"

using namespace engine;

class UITextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        renderer = Renderer::Software(64, 64);
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<UICanvas>();
        label = Node::Create("Label", canvas)->AddComponent<UIText>();
    }
    std::unique_ptr<Renderer> renderer;
    UIText* label = nullptr;
};

TEST_F(UITextTest, EnglishAndJapaneseWrapAndShrinkIntoTheirBox) {
    struct Case {
        const char* text;
        Vec2 box;
        float fontSize;
        size_t minLines;
        bool shrinks;
    };
    const Case cases[] = {
        {"PLAY", {300, 80}, 40, 1, false},
        {"Watch a video to unlock this hero forever", {300, 120}, 40, 2, true},
        {"動画を見てこのヒーローをずっと使えるようにしよう", {300, 120}, 40, 2, true},
        {"レベル 12 クリア!", {400, 60}, 32, 1, false},
    };
    for (const Case& c : cases) {
        label->text = c.text;
        label->size = c.box;
        label->fontSize = c.fontSize;
        // One label serves all the cases, so each call has to work from the fields just set and
        // not from the previous layout.
        const UIText::Fit& fit = label->Layout(*renderer);
        EXPECT_TRUE(fit.fits) << c.text;
        EXPECT_GE(fit.lines.size(), c.minLines) << c.text;
        EXPECT_EQ(fit.fontSize < c.fontSize, c.shrinks) << c.text;
        // Measured with the label's own outline and bold settings, since another style could give
        // other widths.
        TextStyle style{label->color, label->outlineColor, label->outlineWidth, label->bold};
        for (const std::string& line : fit.lines) {
            EXPECT_LE(renderer->MeasureText(line, int(fit.fontSize), style).x, c.box.x + 0.5f) << line;
            EXPECT_FALSE(line.empty()) << c.text;
        }
        // Lines must fit together, not just singly: two lines in a box 120 high may each take
        // about 60.
        EXPECT_LE(fit.lineHeight * float(fit.lines.size()), c.box.y + 0.5f) << c.text;
    }
}

TEST_F(UITextTest, JapaneseNeverStartsALineWithAClosingMark) {
    label->text = "あいうえおかきくけこ、さしすせそ。たちつてと";
    label->size = {150, 400};
    label->fontSize = 28;
    // With shrinking off the size stays at 28, where about five full-width characters fit into
    // 150. A plain break after every five would put the first 、 at the start of the third line.
    label->shrinkToFit = false;
    const UIText::Fit& fit = label->Layout(*renderer);
    ASSERT_GT(fit.lines.size(), 2u);
    for (const std::string& line : fit.lines) {
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // line begins with the mark.
        EXPECT_NE(line.rfind("、", 0), 0u) << line;
        EXPECT_NE(line.rfind("。", 0), 0u) << line;
    }
}

TEST_F(UITextTest, TooLongForTheSmallestSizeReportsOverflowInsteadOfLooping) {
    label->text = "Supercalifragilisticexpialidocious and then some more words that cannot fit";
    label->size = {60, 20};
    label->fontSize = 40;
    label->minFontSize = 14;
    const UIText::Fit& fit = label->Layout(*renderer);
    EXPECT_FALSE(fit.fits);
    // Shrinking ends exactly at minFontSize, and the result still carries that size although fits
    // is false.
    EXPECT_EQ(fit.fontSize, 14.f);
}

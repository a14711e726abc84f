/*
 * Checks how a text label breaks its text into lines and picks a font size for its box. Each test
 * sets the label's fields, calls Layout with a renderer that supplies the text widths, and reads
 * the Fit it returns: the lines, the size chosen and whether they fit. Expected widths are
 * measured with the same renderer and style, so the tests do not depend on exact font metrics.
 * Japanese text may carry U+200B marks between phrases, which show where a line can end.
 */
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Node.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UICanvas.h"
#include "support/EngineFixture.h"

using namespace engine;

// Gives each test a fresh label on a canvas and a small software renderer; the boxes may be larger
// than its 64 by 64 surface, since Layout works from the label's own size.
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
        // True when the chosen size must be below the requested one, false when it must not be.
        bool shrinks;
    };
    const Case cases[] = {
        {"PLAY", {300, 80}, 40, 1, false},
        {"Watch a video to unlock this hero forever", {300, 120}, 40, 2, true},
        {"動画を見て\u200Bこのヒーローを\u200Bずっと使えるように\u200Bしよう", {300, 120}, 40, 2, true},
        {"レベル 12 クリア!", {400, 60}, 32, 1, false},
    };
    // One label serves all cases, so Layout must also notice changed fields and not answer from
    // the case before.
    for (const Case& c : cases) {
        label->text = c.text;
        label->size = c.box;
        label->fontSize = c.fontSize;
        const UIText::Fit& fit = label->Layout(*renderer);
        EXPECT_TRUE(fit.fits) << c.text;
        EXPECT_GE(fit.lines.size(), c.minLines) << c.text;
        EXPECT_EQ(fit.fontSize < c.fontSize, c.shrinks) << c.text;
        TextStyle style{label->color, label->outlineColor, label->outlineWidth, label->bold};
        for (const std::string& line : fit.lines) {
            // Measured at the size Layout chose, with half a pixel allowed for rounding.
            EXPECT_LE(renderer->MeasureText(line, int(fit.fontSize), style).x, c.box.x + 0.5f) << line;
            EXPECT_FALSE(line.empty()) << c.text;
        }
        EXPECT_LE(fit.lineHeight * float(fit.lines.size()), c.box.y + 0.5f) << c.text;
    }
}

TEST_F(UITextTest, JapaneseNeverStartsALineWithAClosingMark) {
    label->text = "あいうえおかきくけこ、さしすせそ。たちつてと";
    label->size = {150, 400};
    label->fontSize = 28;
    // With shrinking off, the text has to wrap at 28 instead of becoming small enough for fewer
    // lines.
    label->shrinkToFit = false;
    const UIText::Fit& fit = label->Layout(*renderer);
    // More than two lines means at least two breaks where a mark could wrongly land.
    ASSERT_GT(fit.lines.size(), 2u);
    for (const std::string& line : fit.lines) {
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
    // The search must stop exactly at minFontSize, not below it.
    EXPECT_EQ(fit.fontSize, 14.f);
}

TEST_F(UITextTest, MarkedJapaneseBreaksAtItsPhrasesAndDrawsNoMark) {
    // Three phrases, each a line wide at most: lines end only where the marks are.
    const std::vector<std::string> phrases = {"ジャンプのたびに", "強さぶんの", "矢を放つ。"};
    label->text = phrases[0] + "\u200B" + phrases[1] + "\u200B" + phrases[2];
    label->fontSize = 28;
    label->shrinkToFit = false;
    TextStyle style{label->color, label->outlineColor, label->outlineWidth, label->bold};
    // The box is as wide as the widest phrase in the Japanese face, whatever its widths.
    float widest = 0;
    for (const auto& p : phrases) widest = std::max(widest, renderer->MeasureText(p, 28, style).x);
    label->size = {widest + 4.f, 400};
    // Guards the test itself: if two neighbouring phrases fitted together, Layout could rightly
    // join them and the comparison below would fail.
    for (size_t i = 0; i + 1 < phrases.size(); ++i)
        ASSERT_GT(renderer->MeasureText(phrases[i] + phrases[i + 1], 28, style).x, widest + 4.f)
            << "two phrases do not fit a line";
    const UIText::Fit& fit = label->Layout(*renderer);
    // Equal strings also prove that the marks are removed from the finished lines.
    EXPECT_EQ(fit.lines, phrases);
    EXPECT_FLOAT_EQ(renderer->MeasureText("あ\u200Bい", 28, style).x, renderer->MeasureText("あい", 28, style).x)
        << "a mark has no width";
    ASSERT_NE(renderer->Text("あ\u200Bい", 28, style), nullptr) << "a line with a mark is drawn";
}

TEST_F(UITextTest, AnUnmarkedPhraseShrinksBeforeItIsCut) {
    label->text = "ヒーローをずっと使えるようにしよう";
    label->size = {200, 200};
    label->fontSize = 40;
    // Low enough for one line: if each of the 17 characters is about as wide as the font size, a
    // width of 200 needs a size near 11.
    label->minFontSize = 10;
    const UIText::Fit& fit = label->Layout(*renderer);
    EXPECT_TRUE(fit.fits);
    EXPECT_EQ(fit.lines.size(), 1u) << "one phrase, one line";
    EXPECT_LT(fit.fontSize, 40.f);
}

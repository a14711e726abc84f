/*
 * Checks the typewriter effect that reveals a text on a label in equal steps. ShowText either
 * writes the whole text at once or shows a first piece and lets the following frames add the rest,
 * finishing about one second of game time later. The fixture puts the effect and a world label on
 * one node, and Record turns a run into a list of the distinct texts with their times. Tests then
 * compare lengths, spacing and the final text.
 */
#include "meta/TextInputEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UIText.h"
#include "support/EngineFixture.h"

namespace {

// What a label showed over time: each distinct text with the moment it appeared.
struct Change {
    double at;
    std::string text;
};

class TextInputEffectTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Node* n = engine::Node::Create("Label");
        label = n->AddComponent<engine::TextLabel>();
        typer = n->AddComponent<TextInputEffect>();
    }
    // Shows the text and records every change for `seconds`.
    std::vector<Change> Record(const std::string& text, bool force, float seconds) {
        std::vector<Change> changes;
        double start = Now();
        typer->ShowText(text, force);
        // Noted before any frame runs, so the first entry is what ShowText wrote by itself. A text
        // shown at once yields this entry and no other.
        changes.push_back({0.0, label->GetText()});
        while (Now() - start < seconds) {
            RunFrames(1);
            if (label->GetText() != changes.back().text) changes.push_back({Now() - start, label->GetText()});
        }
        return changes;
    }
    // Sizes are in bytes, which equals characters for the ASCII texts it is used with; kana take
    // three bytes each.
    static std::vector<size_t> Lengths(const std::vector<Change>& changes) {
        std::vector<size_t> out;
        for (const Change& c : changes) out.push_back(c.text.size());
        return out;
    }

    engine::TextLabel* label = nullptr;
    TextInputEffect* typer = nullptr;
};

TEST_F(TextInputEffectTest, ShortForcedOrUntimedTextsAppearAtOnce) {
    struct Case {
        const char* name;
        std::string text;
        bool force;
        float eachTurn;
    } cases[] = {
        {"ten characters", "0123456789", false, 0.1f},
        {"forced long text", "a forced line that is long", true, 0.1f},
        {"no pause between steps", "a line typed with no pause", false, 0.f},
        {"negative pause", "a line typed with a bad pause", false, -0.5f},
        // Ten kana are ten UTF-16 units, though thirty UTF-8 bytes.
        {"ten Japanese characters", "ありがとうございます", false, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typer->durationEachTurn = c.eachTurn;
        auto changes = Record(c.text, c.force, 1.5f);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].text, c.text);
        EXPECT_FALSE(typer->IsTyping());
    }
}

TEST_F(TextInputEffectTest, TypesInStepsThenWritesTheWholeText) {
    struct Case {
        const char* name;
        std::string text;
        float eachTurn;
        std::vector<size_t> lengths;  // shown after each step, then the whole text
        double step;
    } cases[] = {
        {"eleven characters", "0123456789A", 0.1f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0.1},
        {"twenty-five characters", "abcdefghijklmnopqrstuvwxy", 0.1f, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 25}, 0.1},
        {"quarter-second steps", "0123456789ABC", 0.25f, {3, 6, 9, 12, 13}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typer->durationEachTurn = c.eachTurn;
        auto changes = Record(c.text, false, 1.5f);
        // The label is emptied, then the first step shows at once.
        EXPECT_EQ(Lengths(changes), c.lengths);
        EXPECT_EQ(changes.back().text, c.text);
        for (size_t i = 1; i < changes.size(); ++i)
            EXPECT_NEAR(changes[i].at - changes[i - 1].at, c.step, 1.5 / 60.0) << "step " << i;
        // The first piece appears at 0, so ten pauses of 0.1 s or four of 0.25 s both end at one
        // second. The tolerance is one and a half frames at 60 frames per second.
        EXPECT_NEAR(changes.back().at, 1.0, 1.5 / 60.0);
    }
}

TEST_F(TextInputEffectTest, TypingCountsScaledGameTime) {
    engine::Time::timeScale = 0.5f;
    typer->ShowText("0123456789A", false);
    RunFor(1.f);  // half a second of game time: about half the steps
    // Half a second of game time puts the sixth character right on the edge, so a range is
    // accepted instead of one number.
    EXPECT_GE(label->GetText().size(), 4u);
    EXPECT_LE(label->GetText().size(), 6u);
    // Brings the total to 2.3 s, or 1.15 s of game time, which is past the one second that typing
    // takes.
    RunFor(1.3f);
    EXPECT_EQ(label->GetText(), "0123456789A");
}

TEST_F(TextInputEffectTest, NewTextReplacesTheOneBeingTyped) {
    typer->ShowText("a long line that is still typing", false);
    // Long enough for a few steps, yet well short of the full second, so the text is replaced
    // while typing.
    RunFor(0.35f);
    ASSERT_TRUE(typer->IsTyping());
    typer->ShowText("short", false);
    EXPECT_EQ(label->GetText(), "short");
    // Outlasts what was left of the old text; a step that had not been cancelled would overwrite
    // the label by now.
    RunFor(1.5f);
    EXPECT_EQ(label->GetText(), "short");
    EXPECT_EQ(typer->Target(), "short");
}

TEST_F(TextInputEffectTest, JapaneseStepsNeverSplitACharacter) {
    // At 0.1 s there are 10 steps, and 15 units over 10 steps rounds down to 1. Cutting by bytes
    // would show a third of a character instead.
    std::string text = "たすけてください、ゆうしゃさま";  // 15 units: one per step, then the rest
    auto changes = Record(text, false, 1.5f);
    EXPECT_EQ(changes.back().text, text);
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[0].text, "た");
    EXPECT_EQ(changes[1].text, "たす");
}

TEST_F(TextInputEffectTest, WritesToTheLabelItsTypeNames) {
    engine::Node* n = engine::Node::Create("Both");
    auto* world = n->AddComponent<engine::TextLabel>("world");
    auto* ui = n->AddComponent<engine::UIText>("ui");
    auto* t = n->AddComponent<TextInputEffect>();
    // The node carries both kinds of label, so the type alone decides which is written. TEXT_UI
    // and TEXT_LEGACY both reach the UIText. The words are short enough to appear at once, so no
    // frames have to run.
    t->textType = TextType::TEXT_UI;
    t->ShowText("hello", false);
    EXPECT_EQ(ui->text, "hello");
    EXPECT_EQ(world->GetText(), "world");
    t->textType = TextType::TEXT_LEGACY;
    t->ShowText("again", false);
    EXPECT_EQ(ui->text, "again");
    t->textType = TextType::TEXT_WORLD;
    t->ShowText("there", false);
    EXPECT_EQ(world->GetText(), "there");
    EXPECT_EQ(ui->text, "again");
}

}  // namespace

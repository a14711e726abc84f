/*
 * Checks the floating loss numbers: their text, their drift and fade, their reuse from a pool, and
 * that they stay clear of each other and of badges. Spawn takes a free text or makes one, starts
 * it above the given point and lets it move, then fade, after which it counts as free again.
 * Overlap is judged with boxes estimated from character count and font size, so the tests need no
 * real glyph measurements. Badge tests move a label onto a text and look at where the text goes in
 * the following frames.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/render/TextLabel.h"
#include "presentation/MinusStrengthText.h"
#include "support/EngineFixture.h"

using engine::Vec3;

namespace {

class MinusStrengthTextTest : public EngineTest {};

// The cases run one after another on the same pooled text, so each also proves that text, alpha
// and position are set afresh.
TEST_F(MinusStrengthTextTest, ShowsTheNegatedNumberAndDriftsToTheGivenSide) {
    struct Case {
        int number;
        bool left;
        const char* text;
    } cases[] = {{50, true, "-50"}, {0, false, "0"}, {7, false, "-7"}, {INT_MIN, true, "2147483648"}};
    const Vec3 pos{1.f, 2.f, 0.f};
    for (const Case& c : cases) {
        MinusStrengthText* t = MinusStrengthText::Spawn(c.number, pos, c.left);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->textMesh.Get(), nullptr);
        EXPECT_EQ(t->textMesh->GetText(), c.text);
        const Vec3 start = pos + Vec3(0.f, MinusStrengthText::kRise, 0.f);
        EXPECT_EQ(t->GetNode()->Position(), start) << "alone, it starts where it belongs";
        EXPECT_FLOAT_EQ(t->textMesh->color.a, 1.f) << "opaque again on reuse";
        // The extra 0.02 s makes sure the move has ended; the text must then still be in use,
        // because the fade comes after it.
        RunFor(MinusStrengthText::kMoveDuration + 0.02f);
        Vec3 moved = t->GetNode()->Position() - start;
        // Turns the drift so that the wanted side is positive: a left text that moved by -0.4
        // gives 0.4.
        float dx = c.left ? -moved.x : moved.x;
        EXPECT_GE(dx, 0.3f - 1e-4f) << c.text;
        EXPECT_LE(dx, 0.5f + 1e-4f) << c.text;
        // The fall has the same 0.3 to 0.5 range as the sideways drift, scaled by kFallShare. The
        // two are checked separately, so they need not come from one value.
        EXPECT_GE(-moved.y, 0.3f * MinusStrengthText::kFallShare - 1e-4f) << c.text;
        EXPECT_LE(-moved.y, 0.5f * MinusStrengthText::kFallShare + 1e-4f) << c.text;
        EXPECT_TRUE(t->InUse()) << "fading";
        RunFor(MinusStrengthText::kFadeDuration);
        EXPECT_FALSE(t->InUse()) << "back in the pool after 1 s";
    }
    EXPECT_EQ(MinusStrengthText::Instances().size(), 1u) << "one text served every case";
}

TEST_F(MinusStrengthTextTest, NeighboursStruckAtOnceFloatApart) {
    // Two occupants 0.7 apart hit by the same star strike, then a second blow on the first.
    const Vec3 a{0.f, 0.f, 0.f}, b{0.7f, 0.f, 0.f};
    MinusStrengthText* t1 = MinusStrengthText::Spawn(100, a, false);
    MinusStrengthText* t2 = MinusStrengthText::Spawn(100, b, false);
    // Spawned at the same point as `t1`, so these two would lie exactly on each other if nothing
    // kept them apart.
    MinusStrengthText* t3 = MinusStrengthText::Spawn(1000, a, false);
    // Estimates the box round the text's centre: 0.42 of the font size for a minus, 0.7 for each
    // digit, 1.17 for the height. "-100" is 0.42 + 3 * 0.7 = 2.52 font sizes wide.
    auto box = [](MinusStrengthText* t) {
        float w = 0.f;
        for (char c : t->textMesh->GetText()) w += c == '-' ? 0.42f : 0.7f;
        w *= t->textMesh->fontSize;
        float h = t->textMesh->fontSize * 1.17f;
        Vec3 p = t->GetNode()->Position();
        return engine::Rect{p.x - w / 2.f, p.y - h / 2.f, w, h};
    };
    // Two boxes are apart when one ends before the other begins on either axis; touching edges
    // count as apart.
    auto apart = [](engine::Rect r, engine::Rect o) {
        return r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
    };
    for (int frame = 0; frame < 60; ++frame) {
        // Frame 0 is checked before a frame has run, so Spawn has to separate the texts itself,
        // and they must not drift into each other later.
        EXPECT_TRUE(apart(box(t1), box(t2))) << "frame " << frame;
        EXPECT_TRUE(apart(box(t1), box(t3))) << "frame " << frame;
        EXPECT_TRUE(apart(box(t2), box(t3))) << "frame " << frame;
        RunFrames(1);
    }
}

TEST_F(MinusStrengthTextTest, ABadgeThatMovesUnderItLaterIsNotCovered) {
    // The loss shows, then a badge (a hero landing, a floor shifting) moves to where it floats.
    MinusStrengthText* t = MinusStrengthText::Spawn(328, {}, false);
    ASSERT_TRUE(t && t->textMesh.Get());
    engine::Node* n = engine::Node::Create("Badge", nullptr);
    auto* badge = n->AddComponent<engine::TextLabel>("1255");
    badge->fontSize = 0.3f;
    // Parked far away first, so that the text settles in its normal place before the badge comes.
    n->SetPosition({5.f, 5.f, 0.f});
    RunFrames(3);
    auto box = [](engine::TextLabel* l) {
        float w = 0.f;
        for (char c : l->GetText()) w += c == '-' ? 0.42f : 0.7f;
        w *= l->fontSize;
        float h = l->fontSize * 1.17f;
        Vec3 p = l->GetNode()->Position();
        return engine::Rect{p.x - w / 2.f, p.y - h / 2.f, w, h};
    };
    auto apart = [](engine::Rect r, engine::Rect o) {
        return r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
    };
    // Both places are worked out before the loop starts. The second is therefore 0.2 beside where
    // the text first stood, not beside where it has stepped to.
    for (Vec3 at : {t->GetNode()->Position(), t->GetNode()->Position() + Vec3(0.2f, 0.f, 0.f)}) {
        n->SetPosition(at);
        // The text gets one frame to react to the moved badge; from then on no overlap is allowed.
        RunFrames(1);
        for (int frame = 0; frame < 20 && t->InUse(); ++frame) {
            EXPECT_TRUE(apart(box(t->textMesh.Get()), box(badge))) << "frame " << frame;
            RunFrames(1);
        }
    }
    EXPECT_TRUE(t->InUse()) << "still floating while checked";
    // A full show length from here ends the text whatever time it has already used, unless
    // stepping aside had restarted it.
    RunFor(MinusStrengthText::kMoveDuration + MinusStrengthText::kFadeDuration);
    EXPECT_FALSE(t->InUse()) << "stepping aside does not keep it on screen longer";
    engine::Node::Destroy(n);
}

// Floors lay out their badges one after another in their LateUpdate, each asking loss texts to
// keep clear: the texts step aside once, from where the badges stand when every floor is done.
TEST_F(MinusStrengthTextTest, TextsKeepClearOfWhereTheBadgesEndTheFrame) {
    // Moves the badge in its LateUpdate and asks for the texts to keep clear, as a floor does.
    struct Mover : engine::Component {
        engine::Ref<engine::Node> badge;
        Vec3 to;
        void LateUpdate() override {
            if (engine::Node* b = badge.Get()) b->SetPosition(to);
            MinusStrengthText::KeepClear();
        }
    };
    struct Case {
        const char* what;
        bool lastLeavesItOver;  // the second floor leaves the badge over the text
        bool textMoves;
    } cases[] = {{"the first floor covers it, the second moves the badge away", false, false},
                 {"the second floor leaves the badge over it", true, true}};
    for (const Case& c : cases) {
        // Starts each case with an empty scene, so the badge, the movers and the text of the case
        // before cannot interfere.
        engine::Engine::Get().Reset();
        MinusStrengthText* t = MinusStrengthText::Spawn(40, {}, false);
        ASSERT_TRUE(t && t->textMesh.Get());
        RunFrames(2);
        engine::Node* n = engine::Node::Create("Badge", nullptr);
        auto* badge = n->AddComponent<engine::TextLabel>("77");
        badge->fontSize = 0.3f;
        n->SetPosition({9.f, 9.f, 0.f});
        // `over` is the text's place after two frames of drift, so a badge put there covers it
        // exactly.
        const Vec3 over = t->GetNode()->Position(), away{9.f, 9.f, 0.f};
        // The case counts on Floor0 running its LateUpdate before Floor1, so that the second mover
        // has the last word on where the badge stands.
        auto* first = engine::Node::Create("Floor0")->AddComponent<Mover>();
        auto* second = engine::Node::Create("Floor1")->AddComponent<Mover>();
        first->badge = second->badge = n;
        first->to = over;
        second->to = c.lastLeavesItOver ? over : away;
        const Vec3 before = t->GetNode()->Position();
        // A frame that takes no time: the text's own drift stays where it is, only stepping aside moves it.
        engine::Engine::Get().Step(0.f);
        const Vec3 after = t->GetNode()->Position();
        // In the first case the badge covers the text only between the two LateUpdates. A text
        // that stepped aside at the first KeepClear call would have moved and fail here.
        EXPECT_EQ(after != before, c.textMoves) << c.what << ": from " << before.x << "," << before.y << " to " << after.x
                                                << "," << after.y;
        if (c.lastLeavesItOver) {
            // The larger of the two axis distances, because stepping aside may go sideways or up
            // and down.
            const float d = std::max(std::fabs(after.x - over.x), std::fabs(after.y - over.y));
            EXPECT_GT(d, 0.1f) << c.what << ": stepped off the badge";
        }
    }
}

TEST_F(MinusStrengthTextTest, BusyTextsAreNotTakenAndCleanHidesThemAll) {
    MinusStrengthText* a = MinusStrengthText::Spawn(5, {}, true);
    MinusStrengthText* b = MinusStrengthText::Spawn(6, {}, false);
    // The first text is still showing, so the pool has to hand out another one and leave "-5"
    // untouched.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->textMesh->GetText(), "-5");
    MinusStrengthText::Clean();
    EXPECT_FALSE(a->InUse());
    EXPECT_FALSE(b->InUse());
    RunFor(1.2f);
    MinusStrengthText* c = MinusStrengthText::Spawn(8, {}, false);
    // Cleaned texts are free again, so no third one is made.
    EXPECT_TRUE(c == a || c == b);
    // 0.7 s is less than one show of about 1 s, so the text may only be out of use if something
    // left from its cleaned show ended it.
    RunFor(0.7f);
    EXPECT_TRUE(c->InUse()) << "the cleaned text's old tweens do not end the new show";
}

}  // namespace

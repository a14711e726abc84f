// The small looping widgets and the pop-in, on real tweens in real (unscaled) time.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/BlinkImage.h"
#include "presentation/BlinkText.h"
#include "presentation/ButtonPulse.h"
#include "presentation/ButtonPulse2.h"
#include "presentation/PopupEffect.h"
#include "presentation/ScaleEffect.h"
#include "support/EngineFixture.h"

using namespace engine;

// Needs nothing beyond the engine itself; each test makes its own nodes. Frames advance 1/60 s, so
// 150 of them make 2.5 s.
class PopupWidgetsTest : public EngineTest {};

TEST_F(PopupWidgetsTest, LoopsSwingBetweenTheirEndsAndStopWithTheirObject) {
    // One row for each widget: how to make it, which value it animates, and the two ends of that
    // value's swing. The loop below can then treat scales and alphas alike.
    struct Case {
        const char* name;
        std::function<Node*()> make;
        std::function<float(Node*)> read;
        float start, end;
    };
    const Case cases[] = {
        {"ButtonPulse", [] {
             Node* n = Node::Create("Pulse");
             n->AddComponent<ButtonPulse>();
             return n;
         },
         [](Node* n) { return n->LocalScale().x; }, 1.f, ButtonPulse::kScale},
        {"ScaleEffect", [] {
             Node* n = Node::Create("Breath");
             auto* e = n->AddComponent<ScaleEffect>();
             e->endValue = 1.2f;
             e->duration = 0.5f;
             return n;
         },
         [](Node* n) { return n->LocalScale().x; }, 1.f, 1.2f},
        {"BlinkImage", [] {
             Node* n = Node::Create("Blink");
             n->AddComponent<UIImage>();
             // Despite its name, this is the faded end of the blink; the other end is the full
             // alpha of 1.
             n->AddComponent<BlinkImage>()->_startValue = 0.2f;
             return n;
         },
         [](Node* n) { return n->GetComponent<UIImage>()->color.a; }, 1.f, 0.2f},
        {"BlinkText", [] {
             Node* n = Node::Create("BlinkT");
             n->AddComponent<UIText>("Tap!");
             n->AddComponent<BlinkText>()->_startValue = 0.2f;
             return n;
         },
         [](Node* n) { return n->GetComponent<UIText>()->color.a; }, 1.f, 0.2f},
    };
    for (const Case& c : cases) {
        // Sets the engine up again for each row, since the fixture does so only once for the whole
        // test.
        EngineTest::SetUp();
        Node* n = c.make();
        RunFrames(2);
        // The far end may lie below the start, as with a blink from 1 to 0.2, or above it, as with
        // a scale from 1 to 1.2, so the bounds are sorted first.
        float lo = std::min(c.start, c.end), hi = std::max(c.start, c.end);
        // Each tracker starts at the opposite end and keeps the closest value seen, so a widget
        // that stood still could not pass both checks.
        float nearEnd = c.start, nearStart = c.end;
        for (int i = 0; i < 150; ++i) {  // 2.5 s: several swings
            RunFrames(1);
            float v = c.read(n);
            EXPECT_GE(v, lo - 1e-3f) << c.name;
            EXPECT_LE(v, hi + 1e-3f) << c.name;
            if (std::abs(v - c.end) < std::abs(nearEnd - c.end)) nearEnd = v;
            if (std::abs(v - c.start) < std::abs(nearStart - c.start)) nearStart = v;
        }
        EXPECT_NEAR(nearEnd, c.end, 0.03f) << c.name << " reaches its far end";
        EXPECT_NEAR(nearStart, c.start, 0.03f) << c.name << " comes back";
        size_t running = Tween::ActiveCount();
        EXPECT_GE(running, 1u) << c.name;
        Node::Destroy(n);
        RunFrames(2);
        // Exactly one tween must go: a loop that outlived its node would go on writing to a
        // destroyed object.
        EXPECT_EQ(Tween::ActiveCount(), running - 1) << c.name << " stops with its object";
    }
}

TEST_F(PopupWidgetsTest, SwayMovesByItsOffsetAndBack) {
    Node* n = Node::Create("Sway");
    n->SetPosition({3.f, 0.f, 0.f});
    n->AddComponent<ButtonPulse2>()->offset = 2.f;
    RunFrames(1);
    float far = 3.f;
    for (int i = 0; i < 60; ++i) {
        RunFrames(1);
        far = std::max(far, n->Position().x);
    }
    // Starting at 3 with an offset of 2, the farthest point is 3 + 2 = 5.
    EXPECT_NEAR(far, 5.f, 0.02f);
    // The stored position stays at the starting x while the node moves; it is the base of the sway
    // and must not follow it.
    EXPECT_EQ(n->GetComponent<ButtonPulse2>()->positionX, 3.f);
}

TEST_F(PopupWidgetsTest, StopAnimationRestoresTheScale) {
    Node* n = Node::Create("Pulse");
    auto* pulse = n->AddComponent<ButtonPulse>();
    RunFor(0.2f);
    EXPECT_LT(n->LocalScale().x, 1.f);
    pulse->StopAnimation();
    // Waits after the stop, because a tween still alive would pull the scale away from 1 again.
    RunFor(0.2f);
    EXPECT_EQ(n->LocalScale().x, 1.f);
    EXPECT_FALSE(pulse->IsRunning());
}

TEST_F(PopupWidgetsTest, EveryEnablingPopsInFromNothing) {
    Node* root = Node::Create("Popup");
    Node* content = Node::Create("Content", root);
    // Adding the effect to an inactive node leaves time to set scaleContent before the first
    // enabling, which starts the pop-in.
    root->SetActive(false);
    root->AddComponent<PopupEffect>()->scaleContent = content;
    root->SetActive(true);
    RunFor(0.25f);
    float mid = content->LocalScale().x;
    EXPECT_GT(mid, 0.3f);
    root->SetActive(false);
    root->SetActive(true);
    // No frame has run since the node was enabled, so the reset to 0 happens within the enabling
    // itself.
    EXPECT_EQ(content->LocalScale().x, 0.f) << "a second showing starts again from 0";
    RunFor(0.6f);
    EXPECT_NEAR(content->LocalScale().x, 1.f, 1e-4f);
    // Slow motion does not slow the interface.
    Time::timeScale = 0.05f;
    root->SetActive(false);
    root->SetActive(true);
    // On scaled time only 0.6 * 0.05 = 0.03 s would have passed, and the content would still be
    // growing.
    RunFor(0.6f);
    EXPECT_NEAR(content->LocalScale().x, 1.f, 1e-4f);
    Time::timeScale = 1.f;
}

/*
 * Checks how long tweens run, where they end and when they report completion. The tests start a
 * tween or delayed call, advance the engine with RunFor, and look at node positions, callback
 * counts or the time of completion. Frames are taken as 1/60 s, which sets most tolerances.
 * Killing a tween comes in two forms, with and without completion, and several tests turn on that
 * difference.
 */
#include "engine/Tween.h"

#include <climits>

#include "engine/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

class TweenTest : public EngineTest {};

// The expected time is seconds divided by timeScale, or just seconds when the scale is ignored: 1
// / 0.05 = 20 s and 1 / 2 = 0.5 s.
struct TimingCase {
    const char* name;
    float seconds;
    float timeScale;
    bool ignoreTimeScale;
    float expectedRealSeconds;
};

class TweenTimingTest : public EngineTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TweenTimingTest, CompletesAfterTheExpectedRealTime) {
    const auto& c = GetParam();
    Time::timeScale = c.timeScale;
    // Negative means not called yet, as a real completion time is never below zero.
    double doneAt = -1;
    Tween::DelayedCall(c.seconds, [&] { doneAt = Now(); }, c.ignoreTimeScale);
    // Stops two frames before the due time and then runs to two frames after it, which catches
    // early and late completion alike. doneAt is compared with the duration directly, so Now() has
    // to count from the start of the test.
    RunFor(c.expectedRealSeconds - 2.f / 60.f);
    EXPECT_LT(doneAt, 0) << "completed too early";
    RunFor(4.f / 60.f);
    EXPECT_NEAR(doneAt, c.expectedRealSeconds, 1.5 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(ScaledAndUnscaled, TweenTimingTest,
                         ::testing::Values(TimingCase{"scaled_normal", 1.f, 1.f, false, 1.f},
                                           TimingCase{"scaled_slow", 1.f, 0.05f, false, 20.f},
                                           TimingCase{"unscaled_slow", 1.f, 0.05f, true, 1.f},
                                           TimingCase{"scaled_fast", 1.f, 2.f, false, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, PausedTimeStopsScaledTweensButNotRealTimeCalls) {
    // With the scale at zero, scaled time stands still, so 2 s of frames never bring the first
    // call closer.
    Time::timeScale = 0.f;
    bool scaled = false, real = false;
    Tween::DelayedCall(0.5f, [&] { scaled = true; }, false);
    Tween::DelayedCall(0.5f, [&] { real = true; }, true);
    RunFor(2.f);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
}

TEST_F(TweenTest, MoveReachesTargetAndYoyoReturnsToStart) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    Tween::LocalMove(a, {4, 2, 0}, 0.5f).SetEase(Ease::Linear);
    // Two yoyo loops are one leg out and one back, 0.25 s each. At 0.25 s the node is at the far
    // end, and by 0.55 s it is home again.
    Tween::LocalMove(b, {4, 0, 0}, 0.25f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    RunFor(0.25f);
    EXPECT_NEAR(a->LocalPosition().x, 2.f, 0.01f) << "linear midpoint";
    EXPECT_NEAR(b->LocalPosition().x, 4.f, 0.1f) << "yoyo at its far end";
    RunFor(0.3f);
    EXPECT_EQ(a->LocalPosition(), Vec3(4, 2, 0));
    EXPECT_NEAR(b->LocalPosition().x, 0.f, 1e-4f);
}

TEST_F(TweenTest, RestartLoopsAndForeverLoopKeepsRunning) {
    int completions = 0;
    float last = 0;
    Tween::Value(0.f, 1.f, 0.2f, [&](float v) { last = v; }).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
    // -1 loops means no end, and a null setter is accepted: the tween then only keeps time.
    auto forever = Tween::Value(0.f, 1.f, 0.1f, nullptr).SetLoops(-1);
    RunFor(0.5f);
    EXPECT_EQ(completions, 0);
    // Three loops of 0.2 s take 0.6 s. At 0.5 s two are done and the third is 0.1 / 0.2 = half
    // way. OnComplete fires once for the whole run, not per loop.
    EXPECT_NEAR(last, 0.5f, 0.06f) << "third loop half way";
    RunFor(0.2f);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(last, 1.f);
    EXPECT_TRUE(forever.IsActive());
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    Node* n = Node::Create("n");
    int completed = 0;
    auto plain = Tween::LocalMove(n, {10, 0, 0}, 1.f).OnComplete([&] { ++completed; });
    RunFor(0.1f);
    plain.Kill(false);
    // Killed without completion, the node stays where the last update put it instead of jumping to
    // the end.
    float stoppedAt = n->LocalPosition().x;
    RunFor(1.f);
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(n->LocalPosition().x, stoppedAt);

    auto finishing = Tween::LocalMove(n, {-3, 0, 0}, 1.f).OnComplete([&] { ++completed; });
    // Completion happens inside the call: no frame runs between here and the checks, yet the node
    // is on its target and the callback has fired.
    finishing.Kill(true);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(n->LocalPosition(), Vec3(-3, 0, 0));
    EXPECT_FALSE(finishing.IsActive());
}

TEST_F(TweenTest, KillTargetAndKillAll) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    int done = 0;
    Tween::LocalMove(a, {1, 0, 0}, 1.f).OnComplete([&] { ++done; });
    Tween::Scale(a, 2.f, 1.f).OnComplete([&] { ++done; });
    Tween::LocalMove(b, {1, 0, 0}, 1.f).OnComplete([&] { ++done; });
    // Takes out both of a's tweens, the move and the scale, and leaves b's alone.
    Tween::KillTarget(a, false);
    RunFor(1.1f);
    EXPECT_EQ(done, 1) << "only b's tween completes";
    Tween::DelayedCall(1.f, [&] { ++done; });
    Tween::DelayedCall(2.f, [&] { ++done; });
    // Neither call is due, but both callbacks run before KillAll returns, taking done from 1 to 3.
    Tween::KillAll(true);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweenWithoutCompletion) {
    Node* n = Node::Create("n");
    bool completed = false;
    auto h = Tween::LocalMove(n, {5, 0, 0}, 0.5f).OnComplete([&] { completed = true; });
    RunFor(0.1f);
    Node::Destroy(n);
    // Well past the tween's 0.5 s, so a survivor would have completed by now.
    RunFor(1.f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, CompletionsOfOneFrameRunInDueOrderAndChainsLoseNoTime) {
    std::vector<int> order;
    // Both fall due inside the same frame; the earlier one must run first.
    Tween::DelayedCall(0.105f, [&] { order.push_back(2); });
    // At 60 frames a second, six frames end at 0.1 s and the seventh at about 0.117 s, so both
    // calls fall into the seventh. The one due first is registered second, so registration order
    // would give the wrong result.
    Tween::DelayedCall(0.101f, [&] { order.push_back(1); });
    RunFor(0.2f);
    ASSERT_EQ(order, (std::vector<int>{1, 2}));

    // Ten chained 0.105 s steps take 1.05 s. A step ends 0.3 of a frame into a frame; the
    // next one must get that rest, or every step loses 0.7 of a frame (0.12 s over ten).
    using Starter = std::function<void(std::function<void()>)>;
    const std::pair<const char*, Starter> chains[] = {
        {"delayed calls", [](std::function<void()> done) { Tween::DelayedCall(0.105f, done); }},
        {"value tweens", [](std::function<void()> done) { Tween::Value(0.f, 1.f, 0.105f, nullptr).OnComplete(done); }},
    };
    for (const auto& [name, start] : chains) {
        int steps = 0;
        double finished = -1;
        // start is copied into the closure because a structured binding can't be captured by
        // reference in C++17. The rest is held by reference, so every copy of next shares one step
        // count, and next must outlive the chain.
        std::function<void()> next = [&, start = start] {
            if (++steps == 10) {
                finished = Now();
                return;
            }
            start(next);
        };
        double begin = Now();
        start(next);
        RunFor(1.3f);
        EXPECT_EQ(steps, 10) << name;
        // Rounding each step up to seven frames would end the chain at 70 / 60 = 1.17 s. That
        // still fits into the 1.3 s run, so this tolerance, not the step count, catches lost time.
        EXPECT_NEAR(finished - begin, 1.05, 1.0 / 60.0) << name;
    }
}

TEST_F(TweenTest, JumpArrivesOnTargetAndRisesOnTheWay) {
    Node* n = Node::Create("hero");
    float highest = 0;
    // The end position says nothing about the arc, so the highest y is sampled on each update.
    Tween::LocalJump(n, {3, 0, 0}, 2.f, 1, 0.6f).SetEase(Ease::Linear).OnUpdate([&] {
        highest = std::max(highest, n->LocalPosition().y);
    });
    RunFor(0.7f);
    EXPECT_EQ(n->LocalPosition(), Vec3(3, 0, 0));
    EXPECT_NEAR(highest, 2.f, 0.05f);
}

TEST_F(TweenTest, CurveEaseShapesProgress) {
    // The first two numbers of a key are its time and value. Past the last key the curve holds
    // that key's value, here 1.
    Curve overshoot({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(overshoot.Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(overshoot.Evaluate(2.f), 1.f);
    Node* n = Node::Create("floor");
    Tween::LocalMove(n, {0, 10, 0}, 1.f).SetEase(overshoot);
    RunFor(0.5f);
    // A curve value above 1 carries the node past its target: 1.2 * 10 = 12 half way through.
    EXPECT_NEAR(n->LocalPosition().y, 12.f, 0.2f);
}

TEST_F(TweenTest, IntValueTweenEndsExactlyOnTarget) {
    // A strength label may count across the whole 32-bit range.
    const std::pair<int, int> spans[] = {{100, 140}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
    for (auto [from, to] : spans) {
        std::vector<int> seen;
        // The 0.4 s run outlasts the 0.3 s tween, so the setter is done with seen before it goes
        // out of scope.
        Tween::ValueInt(from, to, 0.3f, [&](int v) { seen.push_back(v); }).SetEase(Ease::Linear);
        RunFor(0.4f);
        ASSERT_FALSE(seen.empty()) << from << " -> " << to;
        EXPECT_EQ(seen.back(), to);
        // The full range spans 2^32 - 1, more than an int can hold. A wrapped intermediate value
        // would break the sorted order, which is checked backwards for falling spans.
        if (from < to) EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        else EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
    }
}

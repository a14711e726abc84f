/*
 * Steps coroutines frame by frame and checks in which frame each one gets past its wait. The
 * routines write to logs, counters and flags that live in the test body, so a test sees how far a
 * routine has come without touching it; those locals must outlive the routine. The first tests
 * cover waits for frames, scaled time, real time and conditions, nesting, and the ways a routine
 * is ended early. The later ones cover Completion, by which tweens, routines and plain callbacks
 * wake a waiting routine, often inside the very call that completes it.
 */
#include "engine/Routine.h"

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Adds nothing to Component. It is there because a routine is started on a component and ends with
// it.
struct Owner : Component {};

// Lives inside a coroutine's frame, so its destructor reports the moment the frame goes, whether
// the routine ran to its end or was stopped at a wait.
struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
};

// Passes one wait of each kind and logs after each, so the last entry names the wait just passed.
// The references are kept as references in the coroutine's frame, so the caller's variables must
// stay alive as long as the routine can run.
Routine Waits(std::vector<std::string>& log, bool& ready, bool& unwound) {
    Guard g{&unwound};
    log.push_back("begin");
    co_await NextFrame();
    log.push_back("frame");
    co_await Seconds(1.f);
    log.push_back("scaled");
    co_await RealSeconds(1.f);
    log.push_back("real");
    co_await Until([&] { return ready; });
    log.push_back("ready");
}

Routine Child(int& n) {
    co_await Seconds(0.5f);
    ++n;
}
Routine Parent(int& n) {
    co_await Child(n);
    ++n;
}
}  // namespace

class RoutineTest : public EngineTest {};

TEST_F(RoutineTest, WaitsFollowScaledAndRealTime) {
    Node* n = Node::Create("n");
    auto* owner = n->AddComponent<Owner>();
    std::vector<std::string> log;
    bool ready = false, unwound = false;
    // At this scale Seconds(1) takes 2 s of running: after 1.9 s it has counted 0.95, after 0.2 s
    // more 1.05. RealSeconds ignores the scale, so 1.05 s is enough for it.
    Time::timeScale = 0.5f;
    owner->StartRoutine(Waits(log, ready, unwound));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << "runs to its first wait at once";
    RunFrames(1);
    EXPECT_EQ(log.back(), "frame");
    RunFor(1.9f);
    EXPECT_EQ(log.back(), "frame") << "1 s of scaled time needs 2 s at scale 0.5";
    RunFor(0.2f);
    EXPECT_EQ(log.back(), "scaled");
    RunFor(1.05f);
    EXPECT_EQ(log.back(), "real");
    // A further second changes nothing, because Until waits for its condition and not for time.
    RunFor(1.f);
    EXPECT_EQ(log.back(), "real");
    ready = true;
    RunFrames(1);
    EXPECT_EQ(log.back(), "ready");
    EXPECT_TRUE(unwound);
}

TEST_F(RoutineTest, StoppedWithTheOwnerAndByHandle) {
    Node* n = Node::Create("n");
    auto* owner = n->AddComponent<Owner>();
    std::vector<std::string> log1, log2;
    bool ready = false, unwound1 = false, unwound2 = false;
    auto h = owner->StartRoutine(Waits(log1, ready, unwound1));
    owner->StartRoutine(Waits(log2, ready, unwound2));
    owner->StopRoutine(h);
    RunFrames(1);
    EXPECT_TRUE(unwound1) << "stopping destroys the frame, locals unwind";
    EXPECT_EQ(log1.size(), 1u);
    EXPECT_EQ(log2.back(), "frame");
    Node::Destroy(n);
    // With the condition met and 5 s to run, more than the two timed waits need together, nothing
    // but the owner's destruction can hold the second routine back.
    ready = true;
    RunFor(5.f);
    EXPECT_TRUE(unwound2);
    EXPECT_EQ(log2.back(), "frame") << "destroyed owner: the routine never resumes";
    EXPECT_EQ(RoutineScheduler::Get().Count(), 0u);
}

// Disabling an owner destroys its routines; enabling it again does not bring them back.
TEST_F(RoutineTest, ADisabledOwnerDestroysItsRoutines) {
    struct Case {
        const char* how;
        void (*off)(Owner*);
        void (*on)(Owner*);
    };
    const Case cases[] = {
        {"component disabled", [](Owner* o) { o->SetEnabled(false); }, [](Owner* o) { o->SetEnabled(true); }},
        {"node deactivated", [](Owner* o) { o->GetNode()->SetActive(false); },
         [](Owner* o) { o->GetNode()->SetActive(true); }},
        {"parent deactivated", [](Owner* o) { o->GetNode()->GetParent()->SetActive(false); },
         [](Owner* o) { o->GetNode()->GetParent()->SetActive(true); }},
    };
    for (const Case& c : cases) {
        Node* parent = Node::Create("parent");
        auto* owner = Node::Create("n", parent)->AddComponent<Owner>();
        std::vector<std::string> log;
        // ready is true from the start and 3 s outlasts both timed waits, so a routine that
        // survived being switched off would log past "frame".
        bool ready = true, unwound = false;
        owner->StartRoutine(Waits(log, ready, unwound));
        RunFrames(1);
        ASSERT_EQ(log.back(), "frame") << c.how;
        c.off(owner);
        RunFrames(1);
        EXPECT_TRUE(unwound) << c.how << ": the routine's frame is destroyed, locals unwound";
        c.on(owner);
        RunFor(3.f);
        EXPECT_EQ(log.back(), "frame") << c.how << ": it never resumes";
        EXPECT_EQ(RoutineScheduler::Get().Count(), 0u) << c.how;
        Node::Destroy(parent);
        RunFrames(1);
    }
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
    auto* owner = Node::Create("n")->AddComponent<Owner>();
    int n = 0;
    owner->StartRoutine(Parent(n));
    // 0.45 s falls short of the child's 0.5 s and 0.55 s passes it. Parent waits for nothing else,
    // so both increments are in by then.
    RunFor(0.45f);
    EXPECT_EQ(n, 0);
    RunFor(0.1f);
    EXPECT_EQ(n, 2);
}

// Awaiting completions: the routine goes on inside the completion, so a chain written as a
// routine moves exactly as the same chain written as OnComplete callbacks, frame by frame.
namespace {
constexpr float kLeg = 0.27f;  // not a whole number of frames: the rest of a frame must carry over

// The node may be destroyed during a wait, so the weak handle is resolved again before each leg.
// An await that yields false means the tween never completed, and the routine ends without
// counting that leg.
Routine Legs(Ref<Node> n, int& legs) {
    for (float x : {1.f, 2.f, 3.f}) {
        Node* node = n.Get();
        if (!node) co_return;
        if (!co_await Done(Tween::LocalMove(node, {x, 0.f, 0.f}, kLeg).SetEase(Ease::Linear))) co_return;
        ++legs;
    }
}

// The same three legs as a recursion: x goes 1, 2, 3, and the call with 4 ends it. The callback
// captures the weak handle, not the pointer, because it runs after this call has returned.
void CallbackLeg(Ref<Node> n, float x) {
    Node* node = n.Get();
    if (!node || x > 3.f) return;
    Tween::LocalMove(node, {x, 0.f, 0.f}, kLeg).SetEase(Ease::Linear).OnComplete([n, x] { CallbackLeg(n, x + 1.f); });
}

// A global, because the case table below holds plain function pointers and lambdas that become
// those cannot capture.
bool helperGoes = false;
Routine Helper() { co_await Until([] { return helperGoes; }); }

Routine AwaitOne(Completion c, std::vector<std::string>& log) {
    log.push_back("waits");
    bool ok = co_await c;
    log.push_back(ok ? "completed" : "abandoned");
}

// result is written before resumedAt, so once a test sees resumedAt change the result is valid
// too.
Routine AwaitAll(std::vector<Completion> parts, int& resumedAt, bool& result) {
    result = co_await All(std::move(parts));
    resumedAt = int(Time::frameCount);
}

Routine Inner(Completion c, std::vector<std::string>& log) {
    co_await c;
    log.push_back("inner");
}
Routine Outer(Completion c, std::vector<std::string>& log) {
    co_await Inner(c, log);
    log.push_back("outer");
}
}  // namespace

TEST_F(RoutineTest, AnAwaitedChainMovesFrameForFrameAsItsCallbackChain) {
    Node* byRoutine = Node::Create("routine");
    Node* byCallbacks = Node::Create("callbacks");
    auto* owner = byRoutine->AddComponent<Owner>();
    int legs = 0;
    owner->StartRoutine(Legs(Ref<Node>(byRoutine), legs));
    CallbackLeg(Ref<Node>(byCallbacks), 1.f);
    // Three legs of 0.27 s take 0.81 s. A routine resumed a frame after its tween ended would lag
    // behind the callback chain from the second leg on, and the comparison would fail in that very
    // frame.
    for (int frame = 0; frame < 60; ++frame) {
        RunFrames(1);
        ASSERT_FLOAT_EQ(byRoutine->LocalPosition().x, byCallbacks->LocalPosition().x) << "frame " << frame;
    }
    EXPECT_EQ(legs, 3);
    EXPECT_FLOAT_EQ(byRoutine->LocalPosition().x, 3.f);
}

// What an awaited completion yields, and when the routine sees it.
TEST_F(RoutineTest, AnAwaitYieldsWhetherItsCompletionCame) {
    struct Case {
        const char* how;
        // Makes the completion; `end` later makes it complete or never complete.
        Completion (*make)(Owner* helper, Node* target);
        void (*end)(Owner* helper, Node* target, Completion& c);
        const char* expected;
        int framesLate;  // frames after `end` before the routine sees it
    };
    // Static so that the captureless lambdas can reach it: one case starts the helper in `make`
    // and stops it by this handle in `end`.
    static RoutineHandle helperRoutine;
    // The tweens last 10 s, far longer than a case runs, so whatever ends the wait is what `end`
    // did.
    const Case cases[] = {
        {"tween completes", [](Owner*, Node* t) { return Done(Tween::LocalMove(t, {1, 0, 0}, 10.f)); },
         [](Owner*, Node* t, Completion&) { Tween::KillTarget(t, true); }, "completed", 0},
        {"tween killed", [](Owner*, Node* t) { return Done(Tween::LocalMove(t, {1, 0, 0}, 10.f)); },
         [](Owner*, Node* t, Completion&) { Tween::KillTarget(t, false); }, "abandoned", 1},
        {"tween's target destroyed", [](Owner*, Node* t) { return Done(Tween::LocalMove(t, {1, 0, 0}, 10.f)); },
         // The tween is dropped in the frame's tween step, after the routines stepped.
         [](Owner*, Node* t, Completion&) { Node::Destroy(t); }, "abandoned", 2},
        {"routine ends",
         [](Owner* h, Node*) {
             helperRoutine = h->StartRoutine(Helper());
             return Done(helperRoutine);
         },
         [](Owner*, Node*, Completion&) { helperGoes = true; }, "completed", 1},
        {"routine stopped",
         [](Owner* h, Node*) {
             helperRoutine = h->StartRoutine(Helper());
             return Done(helperRoutine);
         },
         [](Owner* h, Node*, Completion&) { h->StopRoutine(helperRoutine); }, "abandoned", 1},
        {"callback called", [](Owner*, Node*) { return Completion(); },
         [](Owner*, Node*, Completion& c) { c.Callback()(); }, "completed", 0},
        {"callback thrown away", [](Owner*, Node*) { return Completion(); },
         [](Owner*, Node*, Completion& c) { auto unused = c.Callback(); }, "abandoned", 1},
    };
    for (const Case& c : cases) {
        auto* owner = Node::Create("owner")->AddComponent<Owner>();
        auto* helper = Node::Create("helper")->AddComponent<Owner>();
        Node* target = Node::Create("target");
        std::vector<std::string> log;
        Completion completion = c.make(helper, target);
        owner->StartRoutine(AwaitOne(completion, log));
        RunFrames(2);
        // Still waiting after two frames: this rules out a completion that came before `end` was
        // called.
        ASSERT_EQ(log, (std::vector<std::string>{"waits"})) << c.how;
        c.end(helper, target, completion);
        // A routine that a step wakes is seen through its next step.
        if (c.framesLate > 0) RunFrames(c.framesLate);
        EXPECT_EQ(log.back(), c.expected) << c.how;
        // Left at true, it would let the next case's Helper finish without waiting.
        helperGoes = false;
        // Clears the case's nodes and routines while `log`, which the routine refers to, is still
        // alive.
        Engine::Get().Reset();
    }
}

TEST_F(RoutineTest, AllResumesInsideItsLastCompletionAndSaysIfOneNeverCame) {
    auto* owner = Node::Create("owner")->AddComponent<Owner>();
    Node* target = Node::Create("target");
    int resumedAt = -1, lastDoneAt = -1;
    bool result = false;
    // At 0.3 s only the 0.2 s part is done; at 0.6 s both are. The second part notes its own
    // frame, against which the routine's resumption is compared.
    owner->StartRoutine(AwaitAll({Done(Tween::DelayedCall(0.2f, [] {})),
                                  Done(Tween::DelayedCall(0.5f, [&] { lastDoneAt = int(Time::frameCount); }))},
                                 resumedAt, result));
    RunFor(0.3f);
    EXPECT_EQ(resumedAt, -1) << "one part is still running";
    RunFor(0.3f);
    EXPECT_TRUE(result);
    EXPECT_EQ(resumedAt, lastDoneAt) << "resumed in the frame of the last completion";

    // result is still true from the first part, so the false below must have been written by this
    // wait.
    resumedAt = -1;
    owner->StartRoutine(AwaitAll({Done(Tween::DelayedCall(0.2f, [] {})), Done(Tween::LocalMove(target, {1, 0, 0}, 5.f))},
                                 resumedAt, result));
    RunFor(0.3f);
    Node::Destroy(target);
    RunFrames(2);
    EXPECT_NE(resumedAt, -1) << "a part that never completes ends the wait";
    EXPECT_FALSE(result);

    resumedAt = -1;
    Completion ended;
    ended.Fire();
    owner->StartRoutine(AwaitAll({ended}, resumedAt, result));
    // No frame has run since StartRoutine, so equal frame numbers mean that the routine went
    // straight through.
    EXPECT_EQ(resumedAt, int(Time::frameCount)) << "nothing left to wait for: no suspension";
    EXPECT_TRUE(result);
}

TEST_F(RoutineTest, ANestedRoutineWokenByItsCompletionHandsBackAtOnce) {
    auto* owner = Node::Create("owner")->AddComponent<Owner>();
    std::vector<std::string> log;
    Completion c;
    owner->StartRoutine(Outer(c, log));
    RunFrames(3);
    EXPECT_TRUE(log.empty());
    // Fire is called from the test body, outside any frame, and both entries are there when it
    // returns.
    c.Fire();
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"})) << "both went on inside the completion";
}

// A completion that fires after its routine's owner is gone or off wakes nothing; the routine's
// locals were unwound when it stopped.
TEST_F(RoutineTest, ACompletionOutlivingItsRoutineWakesNothing) {
    struct Case {
        const char* how;
        void (*off)(Owner*);
    };
    const Case cases[] = {
        {"owner destroyed", [](Owner* o) { Node::Destroy(o->GetNode()); }},
        {"owner disabled", [](Owner* o) { o->SetEnabled(false); }},
        {"routine stopped", [](Owner* o) { RoutineScheduler::Get().StopAllOf(o); }},
    };
    for (const Case& c : cases) {
        auto* owner = Node::Create("owner")->AddComponent<Owner>();
        std::vector<std::string> log;
        Completion completion;
        // Taken while the routine is still alive, so that there is something to call after it has
        // gone.
        auto fire = completion.Callback();
        owner->StartRoutine(AwaitOne(completion, log));
        c.off(owner);
        RunFrames(1);
        fire();
        RunFrames(2);
        // AwaitOne logs "completed" or "abandoned" as soon as it is resumed, so a lone "waits"
        // proves it never was.
        EXPECT_EQ(log, (std::vector<std::string>{"waits"})) << c.how;
        EXPECT_EQ(RoutineScheduler::Get().Count(), 0u) << c.how;
        Engine::Get().Reset();
    }
}

// One routine's code completing what another awaits runs the other on the spot.
TEST_F(RoutineTest, ARoutineCanCompleteWhatAnotherAwaits) {
    auto* owner = Node::Create("owner")->AddComponent<Owner>();
    std::vector<std::string> log;
    Completion c;
    owner->StartRoutine(AwaitOne(c, log));
    // The lambda takes its state as parameters, which are stored in the coroutine's frame.
    // Captures would live in the closure, a temporary that is gone by the time the routine resumes
    // after NextFrame.
    owner->StartRoutine([](Completion done, std::vector<std::string>& l) -> Routine {
        co_await NextFrame();
        l.push_back("fires");
        done.Fire();
        l.push_back("fired");
    }(c, log));
    RunFrames(1);
    // "completed" stands between "fires" and "fired" because the waiting routine runs inside
    // Fire(), before it returns.
    EXPECT_EQ(log, (std::vector<std::string>{"waits", "fires", "completed", "fired"}));
}

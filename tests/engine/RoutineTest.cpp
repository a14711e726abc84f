/*
 * Runs coroutines owned by a component and checks when they resume and when they are destroyed.
 * Waits appends a word to a log after each wait, so the last entry tells how far it got, while a
 * guard object in its frame reports the unwinding. The tests advance engine time with RunFrames
 * and RunFor, then compare the log, the guard's flag and the scheduler's count.
 */
#include "engine/Routine.h"

#include "engine/Component.h"
#include "engine/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
struct Owner : Component {};

// Lives as a local in the coroutine frame, so its destructor runs both when the routine ends by
// itself and when its frame is destroyed at a wait.
struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
};

// The frame holds references, not copies: log, ready and unwound must outlive the routine.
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
    Time::timeScale = 0.5f;
    owner->StartRoutine(Waits(log, ready, unwound));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << "runs to its first wait at once";
    RunFrames(1);
    EXPECT_EQ(log.back(), "frame");
    // 1.9 s at scale 0.5 is 0.95 s of scaled time, just short of the wait; the next 0.2 s brings
    // it to 1.05 s.
    RunFor(1.9f);
    EXPECT_EQ(log.back(), "frame") << "1 s of scaled time needs 2 s at scale 0.5";
    RunFor(0.2f);
    EXPECT_EQ(log.back(), "scaled");
    // Enough for one real second, but a scaled wait would have reached only about half of it.
    RunFor(1.05f);
    EXPECT_EQ(log.back(), "real");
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
    // Two routines on one owner: stopping the first by its handle must leave the second running.
    auto h = owner->StartRoutine(Waits(log1, ready, unwound1));
    owner->StartRoutine(Waits(log2, ready, unwound2));
    owner->StopRoutine(h);
    RunFrames(1);
    EXPECT_TRUE(unwound1) << "stopping destroys the frame, locals unwind";
    EXPECT_EQ(log1.size(), 1u);
    EXPECT_EQ(log2.back(), "frame");
    Node::Destroy(n);
    // With ready set and 5 s to run, a surviving routine would get through its remaining waits and
    // show up in the log.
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
        // Captureless lambdas convert to plain function pointers; the owner is passed in because
        // each case builds a new one.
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
        // ready starts true so that the last wait can't hide a resumed routine: the 3 s below
        // cover the scaled and the real second.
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
        // Clears this case's nodes before the next one starts.
        Node::Destroy(parent);
        RunFrames(1);
    }
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
    auto* owner = Node::Create("n")->AddComponent<Owner>();
    int n = 0;
    owner->StartRoutine(Parent(n));
    RunFor(0.45f);
    EXPECT_EQ(n, 0);
    RunFor(0.1f);
    // The step from 0 to 2 shows that the parent goes on as soon as the child ends at 0.5 s: both
    // increments fall within the same 0.1 s.
    EXPECT_EQ(n, 2);
}

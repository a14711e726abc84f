/*
 * Builds small node trees in the current scene, changes them and runs frames, then checks
 * callbacks, lookups, handles and transforms. Test components write "tag:call" entries through the
 * global gEvents into the fixture's list, so a single comparison covers both which callbacks came
 * and in what order. Many tests turn on the difference between what holds as soon as a call
 * returns and what waits for a frame: a destroyed node reads as null at once but is freed when the
 * frame ends, and a scene load takes effect in a later frame. The last tests cover kept data, such
 * as component lists, cast answers and world matrices, by asking before and after each change.
 */
#include "engine/Node.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefabs.h"
#include "engine/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Points at the running test's list. It is null outside a SceneTest, and components then log
// nothing.
std::vector<std::string>* gEvents = nullptr;

class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    // Counted and not logged, so that the expected event lists do not depend on how many frames a
    // test runs.
    void Update() override { ++updates; }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationPause(bool p) override { Log(p ? "Pause" : "Resume"); }
    int updates = 0;

private:
    void Log(const char* what) {
        if (gEvents) gEvents->push_back(tag_ + ":" + what);
    }
    std::string tag_;
};
}  // namespace

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gEvents = &events;
    }
    void TearDown() override {
        // The base is torn down first, while gEvents still points at a live list, so callbacks
        // made during it have somewhere to go. Only then is the pointer cleared, before the list
        // itself dies with the fixture.
        EngineTest::TearDown();
        gEvents = nullptr;
    }
    std::vector<std::string> events;
};

TEST_F(SceneTest, LifecycleOrder) {
    Node* n = Node::Create("n");
    auto* r = n->AddComponent<Recorder>("r");
    EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    RunFrames(2);
    EXPECT_EQ(events.back(), "r:Start");
    // Two frames give two updates, so Start and the first Update share a frame.
    EXPECT_EQ(r->updates, 2);
    n->SetActive(false);
    RunFrames(1);
    EXPECT_EQ(r->updates, 2) << "inactive nodes do not update";
    // Switching the node on again brings a second OnEnable, but neither Awake nor Start is
    // repeated in the list below.
    n->SetActive(true);
    Engine::Get().SetApplicationPaused(true);
    Engine::Get().SetApplicationPaused(false);
    Node::Destroy(n);
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:OnDisable", "r:OnEnable",
                                                "r:Pause", "r:Resume", "r:OnDisable", "r:OnDestroy"}));
}

TEST_F(SceneTest, AwakeWaitsUntilTheNodeIsActive) {
    Node* n = Node::Create("n");
    n->SetActive(false);
    n->AddComponent<Recorder>("r");
    EXPECT_TRUE(events.empty());
    n->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
}

TEST_F(SceneTest, WeakHandlesReadNullAfterDestroy) {
    Node* parent = Node::Create("parent");
    Node* child = Node::Create("child", parent);
    auto* comp = child->AddComponent<Recorder>("c");
    // Only the parent is destroyed below; the handles to its child and to the child's component
    // must go null with it.
    Ref<Node> parentRef(parent), childRef(child);
    Ref<Recorder> compRef(comp);
    Node::Destroy(parent);
    EXPECT_FALSE(parentRef) << "null from the moment of Destroy";
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_NE(childRef.GetEvenIfDestroying(), nullptr) << "still in memory until the frame ends";
    RunFrames(1);
    EXPECT_EQ(childRef.GetEvenIfDestroying(), nullptr);
    // A new object reusing the slot must not resurrect the old handle.
    Node* fresh = Node::Create("fresh");
    EXPECT_FALSE(parentRef);
    EXPECT_TRUE(Ref<Node>(fresh));
}

TEST_F(SceneTest, DestroyAtEndOfFrameWhileOthersStillUpdate) {
    // A component that destroys its neighbour during Update: the neighbour must not update again,
    // nor be freed while the update loop still walks the list.
    struct Killer : Component {
        Ref<Node> victim;
        void Update() override {
            if (auto* v = victim.Get()) Node::Destroy(v);
        }
    };
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    // a is created before b, so the killer updates first and b's component is destroyed while its
    // own turn in the same frame is still to come.
    auto* killer = a->AddComponent<Killer>();
    b->AddComponent<Recorder>("b");
    killer->victim = b;
    RunFrames(1);
    // Start comes before any Update, and the victim must get no Update once destroyed.
    EXPECT_EQ(events, (std::vector<std::string>{"b:Awake", "b:OnEnable", "b:Start", "b:OnDisable", "b:OnDestroy"}));
    EXPECT_EQ(Scene::Current().FindNode("b"), nullptr);
}

TEST_F(SceneTest, DestroyImmediateAndChildOrder) {
    Node* parent = Node::Create("p");
    for (const char* name : {"a", "b", "c"}) Node::Create(name, parent)->AddComponent<Recorder>(name);
    EXPECT_EQ(parent->GetChild(1)->Name(), "b");
    // No frame runs after this: the child list has already closed up, with "c" at index 1, and
    // OnDestroy has been called when the call returns.
    Node::DestroyImmediate(parent->GetChild(1));
    ASSERT_EQ(parent->ChildCount(), 2u);
    EXPECT_EQ(parent->GetChild(1)->Name(), "c");
    EXPECT_EQ(events.back(), "b:OnDestroy");
}

TEST_F(SceneTest, ReparentKeepsWorldPosition) {
    Node* a = Node::Create("a");
    a->SetLocalPosition({10, 5, 0});
    a->SetLocalScale({2, 2, 1});
    Node* b = Node::Create("b");
    b->SetLocalPosition({1, 1, 0});
    // Keeping the world place means solving 10 + 2 * x = 1, which gives the local x of -4.5
    // checked below. With false the local values stay and the place moves: c ends at 10 + 2 * 1 =
    // 12.
    b->SetParent(a, true);
    EXPECT_NEAR(b->Position().x, 1.f, 1e-5f);
    EXPECT_NEAR(b->Position().y, 1.f, 1e-5f);
    EXPECT_NEAR(b->LocalPosition().x, -4.5f, 1e-5f);
    Node* c = Node::Create("c");
    c->SetLocalPosition({1, 1, 0});
    c->SetParent(a, false);
    EXPECT_NEAR(c->Position().x, 12.f, 1e-5f);
}

TEST_F(SceneTest, SceneLoadKeepsPersistentRootsOnly) {
    SceneManager::Register("Next", [] { Node::Create("built-by-next"); });
    Node::Create("level-stuff");
    Node* hub = Node::Create("services");
    hub->DontDestroyOnLoad();
    SceneManager::LoadScene("Next");
    // LoadScene only asks for the scene; the frame run here makes the change.
    RunFrames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Next");
    EXPECT_EQ(Scene::Current().FindNode("level-stuff"), nullptr);
    EXPECT_NE(Scene::Current().FindNode("services"), nullptr);
    EXPECT_NE(Scene::Current().FindNode("built-by-next"), nullptr);
}

TEST_F(SceneTest, AsyncLoadWaitsForActivation) {
    SceneManager::Register("Battle", [] { Node::Create("battle-root"); });
    auto op = SceneManager::LoadSceneAsync("Battle");
    op->allowSceneActivation = false;
    RunFrames(20);
    // Progress stops at 0.9 while activation is held back, however many frames pass. The last
    // tenth comes with the activation.
    EXPECT_NEAR(op->progress, 0.9f, 1e-6f);
    EXPECT_FALSE(op->isDone);
    op->allowSceneActivation = true;
    RunFrames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(Scene::Current().FindNode("battle-root"), nullptr);
}

// A background load whose build (or a preload step) asks for another scene, as a scene that
// cannot be built does: the request is kept and the other scene loads.
TEST_F(SceneTest, ALoadAskedForDuringABackgroundLoadIsKept) {
    // Both rounds register the same names, so each starts with an emptied scene and no pending
    // loads; otherwise the second could pass on the first one's fallback-root.
    for (bool fromStep : {false, true}) {
        Scene::Current().Clear();
        SceneManager::ClearPending();
        SceneManager::Register("Fallback", [] { Node::Create("fallback-root"); });
        auto askFallback = [] {
            // Enough requests that the list of pending loads must grow.
            for (int i = 0; i < 8; ++i) SceneManager::LoadScene("Fallback");
        };
        // The third argument lists the preload steps. One round asks for the other scene from a
        // step, the other from the build itself, with an empty step before it.
        if (fromStep) SceneManager::Register("Broken", [] { Node::Create("broken-root"); }, {askFallback});
        else SceneManager::Register("Broken", askFallback, {[] {}});
        auto op = SceneManager::LoadSceneAsync("Broken");
        // Broken is never allowed to activate, so Fallback has to load without waiting for it.
        op->allowSceneActivation = false;
        RunFrames(4);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Fallback") << (fromStep ? "from a step" : "from the build");
        EXPECT_NE(Scene::Current().FindNode("fallback-root"), nullptr);
        // Drops any of the eight requests still waiting, so that they do not load in the next
        // round or test.
        SceneManager::ClearPending();
    }
}

TEST_F(SceneTest, TemplatesInstantiateUnderAParent) {
    Prefabs::Register("Crate", [](Node* parent) {
        Node* n = Node::Create("Crate", parent);
        Node::Create("Lid", n);
        return n;
    });
    Node* shelf = Node::Create("shelf");
    Node* crate = Prefabs::Instantiate("Crate", shelf);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetParent(), shelf);
    // The path is relative to shelf, so finding it shows that the builder was given the parent and
    // hung its node there.
    EXPECT_NE(shelf->Find("Crate/Lid"), nullptr);
    // An unknown name gives null, which a caller has to check for.
    EXPECT_EQ(Prefabs::Instantiate("NoSuchThing", shelf), nullptr);
}

TEST_F(SceneTest, BackgroundLoadWorksAcrossFramesWhileTheCurrentSceneRuns) {
    std::vector<int64_t> stepFrames;
    // Notes the frame each step ran in. Only the differences between the numbers are checked,
    // since the count need not start at zero here.
    auto step = [&stepFrames] { stepFrames.push_back(Time::frameCount); };
    SceneManager::Register("Staged", [] { Node::Create("staged-root")->AddComponent<Recorder>("staged"); },
                           {step, step, step});
    auto* menu = Node::Create("menu")->AddComponent<Recorder>("menu");
    auto op = SceneManager::LoadSceneAsync("Staged");
    op->allowSceneActivation = false;

    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        RunFrames(1);
        progress.push_back(op->progress);
    }
    ASSERT_EQ(stepFrames.size(), 3u);
    EXPECT_EQ(stepFrames[1] - stepFrames[0], 1) << "one preload step per frame";
    EXPECT_EQ(stepFrames[2] - stepFrames[1], 1);
    // Three steps and the build are four equal shares of 0.9, so each frame adds 0.225. From the
    // fourth frame on the load waits at 0.9 for its activation.
    const float expected[] = {0.225f, 0.45f, 0.675f, 0.9f, 0.9f, 0.9f};  // three steps, the build, the hold
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_NEAR(progress[i], expected[i], 1e-6f) << "frame " << i;
    EXPECT_EQ(menu->updates, 6) << "the current scene kept running";
    EXPECT_NE(Scene::Current().FindNode("staged-root"), nullptr) << "built already";
    // rfind with position 0 matches only at the start, so this fails for an entry by the staged
    // component. Its node can be found already, but it must not have woken.
    for (const auto& e : events) EXPECT_EQ(e.rfind("staged:", 0), std::string::npos) << "woke before activation: " << e;

    events.clear();
    op->allowSceneActivation = true;
    RunFrames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Staged");
    EXPECT_EQ(Scene::Current().FindNode("menu"), nullptr);
    Node* root = Scene::Current().FindNode("staged-root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), nullptr) << "the built objects are the new scene's roots";
    EXPECT_TRUE(root->ActiveInHierarchy());
    // The old scene is disabled and destroyed before the new one wakes, so the two scenes'
    // components are never awake together at the switch.
    EXPECT_EQ(events, (std::vector<std::string>{"menu:OnDisable", "menu:OnDestroy", "staged:Awake", "staged:OnEnable"}));
    RunFrames(1);
    EXPECT_EQ(events.back(), "staged:Start");
}

namespace {
class Tagged : public Component {
public:
    explicit Tagged(std::string t) : tag(std::move(t)) {}
    std::string tag;
};
// A search for Tagged must return these too, while a search for TaggedMore must not return a plain
// Tagged.
class TaggedMore : public Tagged {
public:
    using Tagged::Tagged;
};

std::vector<std::string> TagsFound() {
    std::vector<std::string> out;
    for (Tagged* t : Scene::Current().FindComponents<Tagged>()) out.push_back(t->tag);
    return out;
}
}  // namespace

// The per-type lists are kept between calls: each change below must show in the next search.
TEST_F(SceneTest, FindComponentsSeesEveryChangeAtOnce) {
    Node* a = Node::Create("a");
    a->AddComponent<Tagged>("a");
    Node* b = Node::Create("b");
    b->AddComponent<TaggedMore>("b");
    Node* child = Node::Create("child", b);
    child->AddComponent<Tagged>("child");
    Node* hidden = Node::Create("hidden");
    // The node is switched off before the component is added, yet the component is expected in the
    // results: the search does not skip inactive nodes.
    hidden->SetActive(false);
    hidden->AddComponent<Tagged>("hidden");
    Component* loose = nullptr;

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    // The steps build on one another, so their order matters. "a2" sits on the first node but
    // comes last, because results follow the order in which components were created, not the tree.
    // A destroyed component is gone from the results at once, and the frame that frees it must not
    // change them again.
    const Step steps[] = {
        {"built", [] {}, {"a", "b", "child", "hidden"}},
        {"a component added", [&] { loose = a->AddComponent<TaggedMore>("a2"); }, {"a", "b", "child", "hidden", "a2"}},
        {"a component destroyed", [&] { Node::Destroy(loose); }, {"a", "b", "child", "hidden"}},
        {"the frame ends", [] { RunFrames(1); }, {"a", "b", "child", "hidden"}},
        {"a subtree destroyed", [&] { Node::Destroy(b); }, {"a", "hidden"}},
        {"freed at the end of the frame", [] { RunFrames(1); }, {"a", "hidden"}},
        {"a node destroyed at once", [&] { Node::DestroyImmediate(a); }, {"hidden"}},
        {"added under a node being destroyed",
         [&] {
             // The component is added after its node was marked for destruction, so it must not
             // turn up even though the call to add it is made.
             Node::Destroy(hidden);
             hidden->AddComponent<Tagged>("late");
         },
         {}},
        {"a new node", [] { Node::Create("c")->AddComponent<Tagged>("c"); }, {"c"}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(TagsFound(), s.expected) << s.what;
        // The first search after a change may have to rebuild the list and the second may use the
        // one kept; both must give the same answer.
        EXPECT_EQ(TagsFound(), s.expected) << s.what << ", asked again";
    }
    // Both TaggedMore components, "b" and "a2", are gone by now, and the one component left is a
    // plain Tagged.
    EXPECT_EQ(Scene::Current().FindComponents<TaggedMore>().size(), 0u);
}

namespace {
// Entry points by phase: Update here, LateUpdate from a base between the type and Component,
// FixedUpdate, and a type with none of its own.
struct PhaseLog : Component {
    explicit PhaseLog(std::string t) : tag(std::move(t)) {}
    void Note(const char* what) const {
        if (gEvents) gEvents->push_back(tag + ":" + what);
    }
    std::string tag;
};
struct Updates : PhaseLog {
    using PhaseLog::PhaseLog;
    void Update() override { Note("Update"); }
};
struct LatesBase : PhaseLog {
    using PhaseLog::PhaseLog;
    void LateUpdate() override { Note("Late"); }
};
// Has no entry point of its own, so its phase can only be found through LatesBase.
struct Lates : LatesBase {
    using LatesBase::LatesBase;
};
struct Fixes : PhaseLog {
    using PhaseLog::PhaseLog;
    void FixedUpdate() override { Note("Fixed"); }
};
// Frees another node at once from its Start, before or after that node's component started.
struct FreesInStart : PhaseLog {
    using PhaseLog::PhaseLog;
    std::vector<Ref<Node>> victims;
    void Start() override {
        Note("Start");
        // The handle gives null for a node that has already gone, so such a victim is skipped.
        for (const Ref<Node>& victim : victims)
            if (Node* v = victim.Get()) Node::DestroyImmediate(v);
    }
    void Update() override { Note("Update"); }
};
// Gets Update from its base and adds Start, so both calls show in the log for a component that
// lives long enough.
struct StartsLate : Updates {
    using Updates::Updates;
    void Start() override { Note("Start"); }
};
}  // namespace

// Each phase visits only the types with code for it, in creation order, and one component freed
// from another's Start leaves no trace in any list.
TEST_F(SceneTest, EachPhaseCallsTheTypesWithTheirOwnEntryPointInCreationOrder) {
    EXPECT_EQ(Component::PhasesOf<PhaseLog>(), 0);
    EXPECT_EQ(Component::PhasesOf<Lates>(), Component::kLateUpdatePhase) << "through its base";
    EXPECT_EQ(Component::PhasesOf<Updates>(), Component::kUpdatePhase);
    EXPECT_EQ(Component::PhasesOf<Fixes>(), Component::kFixedUpdatePhase);

    Node* n = Node::Create("n");
    n->AddComponent<Lates>("late");
    n->AddComponent<PhaseLog>("none");
    n->AddComponent<Updates>("up");
    Node* startedFirst = Node::Create("startedFirst");
    startedFirst->AddComponent<StartsLate>("startedFirst");
    auto* freer = n->AddComponent<FreesInStart>("freer");
    Node* notStarted = Node::Create("notStarted");
    notStarted->AddComponent<StartsLate>("notStarted");
    n->AddComponent<Fixes>("fix");
    // Creation order is startedFirst, freer, notStarted. When freer's Start frees the other two,
    // the first has started but not updated and the second has done neither, so neither may appear
    // again after "freer:Start".
    freer->victims = {startedFirst, notStarted};
    events.clear();
    // With the fixed step equal to the length of a headless frame, one FixedUpdate falls in each
    // frame and the expected lists can name it once.
    Time::fixedDeltaTime = Engine::kHeadlessDelta;
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"startedFirst:Start", "freer:Start", "up:Update", "freer:Update", "fix:Fixed", "late:Late"}));

    // One added during a frame starts and updates from the next one, after the older ones.
    events.clear();
    n->AddComponent<StartsLate>("new");
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"new:Start", "up:Update", "freer:Update", "new:Update", "fix:Fixed", "late:Late"}));
}

namespace {
// Not a Component, but polymorphic through its destructor, so a node can be asked for it by a cast
// across the bases. The weight is read back to show that the pointer lands on the right part of
// the object.
struct Extra {
    virtual ~Extra() = default;
    int weight = 7;
};
// Component sits after another base: a cast to it or from it moves the pointer.
struct Carried : Extra, Tagged {
    using Tagged::Tagged;
};
}  // namespace

// Lookups learn each type's answer once: asked again, and for other types on the same node,
// they must give what dynamic_cast gives, pointer offsets included.
TEST_F(SceneTest, ComponentLookupsGiveWhatACastGives) {
    Node* n = Node::Create("n");
    auto* plain = n->AddComponent<PhaseLog>("plain");
    auto* more = n->AddComponent<TaggedMore>("more");
    auto* carried = n->AddComponent<Carried>("carried");
    Node* other = Node::Create("other");
    auto* alone = other->AddComponent<Carried>("alone");
    // The first round asks when the answers for these types may still have to be worked out, the
    // second when they are known. A pointer offset lost on the way would show in the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first asked" : "asked again");
        EXPECT_EQ(n->GetComponent<Carried>(), carried);
        EXPECT_EQ(n->GetComponent<Extra>(), static_cast<Extra*>(carried));
        EXPECT_EQ(n->GetComponent<Extra>()->weight, 7);
        EXPECT_EQ(n->GetComponent<Tagged>(), static_cast<Tagged*>(more)) << "the first that is one";
        EXPECT_EQ(n->GetComponent<PhaseLog>(), plain);
        EXPECT_EQ(n->GetComponent<Updates>(), nullptr);
        // In the order they were added to the node. PhaseLog is no Tagged and is left out.
        EXPECT_EQ(n->GetComponents<Tagged>(), (std::vector<Tagged*>{more, carried}));
        EXPECT_EQ(other->GetComponent<Extra>(), static_cast<Extra*>(alone));
        EXPECT_EQ(other->GetComponent<Tagged>()->tag, "alone");
        // Both nodes have a Carried; the one created first is returned.
        EXPECT_EQ(Scene::Current().FindComponent<Carried>(), carried);
        // A Ref resolves without a cast check: through the offset of the second base too.
        EXPECT_EQ(Ref<Carried>(alone).Get(), alone);
        EXPECT_EQ(Ref<Tagged>(Ref<Carried>(alone)).Get(), static_cast<Tagged*>(alone));
        EXPECT_EQ(Ref<Component>(alone).Get(), static_cast<Component*>(alone));
    }
    Ref<Carried> gone(alone);
    Node::Destroy(other);
    EXPECT_EQ(gone.Get(), nullptr);
    // No frame has run since Destroy, so the object is still in memory and the handle must give
    // its exact address, second base or not.
    EXPECT_EQ(gone.GetEvenIfDestroying(), alone);
}

namespace {
// The world matrix as it was always made: this node's matrix, then each parent's, outwards.
Affine2 WorldByHand(const Node* node) {
    // Each parent's matrix is multiplied on from the left. Floating-point products depend on how
    // they are grouped, so the exact comparison below holds only if this grouping is kept.
    Affine2 m = Affine2::TRS(node->LocalPosition().xy(), node->LocalRotation(), node->LocalScale().xy());
    for (const Node* p = node->GetParent(); p; p = p->GetParent())
        m = Affine2::TRS(p->LocalPosition().xy(), p->LocalRotation(), p->LocalScale().xy()) * m;
    return m;
}
}  // namespace

// World matrices are kept between changes: every kind of change above a node must show in its
// next read, bit for bit what the walk to the root gives.
TEST_F(SceneTest, WorldTransformsFollowEveryChangeAbove) {
    Node* root = Node::Create("root");
    Node* mid = Node::Create("mid", root);
    Node* leaf = Node::Create("leaf", mid);
    Node* elsewhere = Node::Create("elsewhere");
    elsewhere->SetLocalPosition({-3.f, 2.f, 0.f});
    elsewhere->SetLocalRotation(33.f);
    leaf->SetLocalPosition({0.5f, 0.25f, 1.f});
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Each step starts from the tree the one before it left. The leaf hangs under mid and root,
    // then under mid and elsewhere, then under mid alone, and at last under root, after which
    // moving mid must no longer reach it.
    const Step steps[] = {
        {"as built", [] {}},
        {"the leaf moved", [&] { leaf->SetLocalPosition({0.7f, -0.1f, 1.f}); }},
        {"its parent moved", [&] { mid->SetLocalPosition({2.f, 1.f, 0.f}); }},
        {"the root turned", [&] { root->SetLocalRotation(17.f); }},
        {"the root grew", [&] { root->SetLocalScale({1.5f, 0.75f, 1.f}); }},
        {"the parent turned in world terms", [&] { mid->SetRotation(-40.f); }},
        {"the parent placed in world terms", [&] { mid->SetPosition({4.f, 4.f, 0.f}); }},
        {"the parent moved under another root", [&] { mid->SetParent(elsewhere, false); }},
        {"the new root moved", [&] { elsewhere->SetLocalPosition({1.f, 9.f, 0.f}); }},
        {"the parent made a root, keeping its place", [&] { mid->SetParent(nullptr, true); }},
        {"the leaf moved across, keeping its place", [&] { leaf->SetParent(root, true); }},
        {"the old parent moved (no longer above)", [&] { mid->SetLocalPosition({-8.f, 0.f, 0.f}); }},
    };
    for (const Step& s : steps) {
        (void)leaf->LocalToWorld();  // a read before the change, so the cache holds something
        s.change();
        // mid is checked as well as the leaf: a change may lie above both, or at mid itself, and
        // each node has a matrix of its own to renew.
        for (const Node* node : {leaf, mid}) {
            const Affine2 got = node->LocalToWorld(), want = WorldByHand(node);
            // Compared as exact floats, without a tolerance, so a matrix put together in another
            // order fails even when the difference is in the last bit.
            EXPECT_EQ(std::vector<float>({got.a, got.b, got.c, got.d, got.tx, got.ty}),
                      std::vector<float>({want.a, want.b, want.c, want.d, want.tx, want.ty}))
                << s.what << ": " << node->Name();
        }
        // The position must equal the parent's world matrix applied to the local position. The
        // leaf has a parent in every step, first mid and then root, so GetParent() is not null
        // here.
        EXPECT_EQ(leaf->Position().x, WorldByHand(leaf->GetParent()).Apply(leaf->LocalPosition().xy()).x) << s.what;
    }
}

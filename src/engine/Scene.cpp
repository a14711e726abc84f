#include "engine/Scene.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

Scene& Scene::Current() {
    static Scene scene;
    return scene;
}

Scene::~Scene() { Clear(); }

// Null counts as gone, so a slot of the update list can be passed as it is. FlushDestroyed sets
// destroyed_ before it calls OnDestroy, so a component is already hidden from lookups while its
// own handler runs.
bool Scene::IsGone(const Component* c) { return c == nullptr || c->IsDestroying() || c->destroyed_; }

void Scene::AddRoot(std::unique_ptr<Node> node) {
    node->parent_ = nullptr;
    node->Moved();
    roots_.push_back(std::move(node));
}

std::unique_ptr<Node> Scene::TakeRoot(Node* node) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [node](auto& p) { return p.get() == node; });
    if (it == roots_.end()) return nullptr;
    // Ownership moves out before the slot is erased; erasing a slot that still owned the node
    // would free it.
    std::unique_ptr<Node> out = std::move(*it);
    roots_.erase(it);
    // A node that stops being a root loses its kept mark, and needs SetPersistent again if it
    // later returns to the roots.
    std::erase(persistent_, node->GetId());
    return out;
}

// A node being destroyed hides its whole subtree, because the walk stops before it looks at the
// children. A deep match under an earlier child wins over a shallow one under a later child.
static Node* FindIn(const Node* n, const std::string& name) {
    if (n->IsDestroying()) return nullptr;
    if (n->Name() == name) return const_cast<Node*>(n);
    for (auto& ch : n->Children())
        if (Node* f = FindIn(ch.get(), name)) return f;
    return nullptr;
}

Node* Scene::FindNode(const std::string& name) const {
    for (auto& r : roots_)
        if (Node* f = FindIn(r.get(), name)) return f;
    return nullptr;
}

void Scene::RegisterComponent(Component* c) {
    components_.push_back(c);
    unstarted_.push_back(c);
    if (c->phases_ & Component::kUpdatePhase) updating_.push_back(c);
    if (c->phases_ & Component::kFixedUpdatePhase) fixedUpdating_.push_back(c);
    if (c->phases_ & Component::kLateUpdatePhase) lateUpdating_.push_back(c);
    Changed();
}

// The stored pointers come from a cast to one exact type and may only be cast back to that type. A
// later call for the same type can rewrite the returned list in place, which is why FindComponents
// copies it before handing it out.
const std::vector<void*>& Scene::Matching(std::type_index type, void* (*cast)(Component*)) const {
    Found& f = found_[type];
    // A new entry has revision 0 and the scene starts at 1, so the first request for a type fills
    // its list. With the scene at 7, an entry built at 5 is rebuilt once and then reused until the
    // next change.
    if (f.revision != revision_) {
        f.items.clear();
        for (Component* c : components_)
            if (void* t = c ? cast(c) : nullptr; t && !IsGone(c)) f.items.push_back(t);
        f.revision = revision_;
    }
    return f.items;
}

// Newest components are freed most often: the search goes from the back.
static bool ClearFromBack(std::vector<Component*>& list, const Component* c) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == c) {
            list[i] = nullptr;
            return true;
        }
    return false;
}

void Scene::UnregisterComponent(Component* c) {
    if (!ClearFromBack(components_, c)) return;
    // Until the start pass has swept it, a started component may still stand in unstarted_.
    ClearFromBack(unstarted_, c);
    if (c->phases_ & Component::kUpdatePhase) ClearFromBack(updating_, c);
    if (c->phases_ & Component::kFixedUpdatePhase) ClearFromBack(fixedUpdating_, c);
    if (c->phases_ & Component::kLateUpdatePhase) ClearFromBack(lateUpdating_, c);
    compactPending_ = true;
    Changed();
}

void Scene::UpdateComponents() {
    // Components added this frame start next frame: each pass visits what its list held when
    // the frame's update began.
    const size_t starting = unstarted_.size();
    const size_t updating = updating_.size();
    bool sweep = false;
    for (size_t i = 0; i < starting; ++i) {
        Component* c = unstarted_[i];
        if (!c) sweep = true;
        if (!c || !c->IsActiveAndEnabled() || c->started_) continue;
        c->started_ = true;
        sweep = true;
        c->Start();
    }
    // Started ones leave the list, the rest keep their order (new ones were appended). Most
    // frames start nothing, while components of inactive nodes wait here: then it stays as it is.
    if (sweep) std::erase_if(unstarted_, [](const Component* c) { return !c || c->started_; });
    for (size_t i = 0; i < updating; ++i) {
        Component* c = updating_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->Update();
    }
}

void Scene::FixedUpdateComponents() {
    const size_t n = fixedUpdating_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = fixedUpdating_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
    }
}

void Scene::LateUpdateComponents() {
    const size_t n = lateUpdating_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdating_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
    }
}

void Scene::BroadcastApplicationPause(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Unlike the frame phases, this also reaches components that are inactive or not yet
        // started, as long as they have been awakened.
        if (c && !IsGone(c) && c->awakened_) c->OnApplicationPause(paused);
    }
}

// The id is queued instead of the pointer because the object may be freed along with its parent
// before the flush, and a pointer would then dangle.
void Scene::QueueDestroy(Object* o) { destroyQueue_.push_back(o->GetId()); }

void Scene::FlushDestroyed() {
    // OnDestroy handlers may destroy more; loop until the queue stays empty.
    for (int guard = 0; guard < 16 && !destroyQueue_.empty(); ++guard) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto id : queue) {
            Object* o = ObjectRegistry::Resolve(id);
            if (!o) continue;  // already freed with an ancestor
            if (auto* node = dynamic_cast<Node*>(o)) {
                Node::DestroyImmediate(node);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                Node* owner = c->GetNode();
                Changed();
                if (!c->destroyed_ && c->awakened_) {
                    c->destroyed_ = true;
                    c->OnDestroy();
                }
                c->destroyed_ = true;
                if (owner) {
                    auto& list = owner->components_;
                    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
                    if (it != list.end()) {
                        std::unique_ptr<Component> doomed = std::move(*it);
                        list.erase(it);
                    }
                }
            }
        }
    }
    if (compactPending_) Compact();
}

void Scene::Compact() {
    for (auto* list : {&components_, &unstarted_, &updating_, &fixedUpdating_, &lateUpdating_}) std::erase(*list, nullptr);
    compactPending_ = false;
}

void Scene::SetPersistent(Node* root) {
    if (!IsPersistentRoot(root)) persistent_.push_back(root->GetId());
}

bool Scene::IsPersistentRoot(const Node* root) const {
    return std::find(persistent_.begin(), persistent_.end(), root->GetId()) != persistent_.end();
}

void Scene::Unload(const std::string& nextName) {
    // Collected first, because destroying a root takes it out of roots_ and would upset a loop
    // over that list.
    std::vector<Node*> doomed;
    for (auto& r : roots_)
        if (!IsPersistentRoot(r.get())) doomed.push_back(r.get());
    for (Node* n : doomed) Node::DestroyImmediate(n);
    // Frees what the destroy handlers have queued as well, and compacts the update list before the
    // next scene adds to it.
    FlushDestroyed();
    name_ = nextName;
}

void Scene::Clear() {
    buildParent_ = nullptr;
    persistent_.clear();
    while (!roots_.empty()) Node::DestroyImmediate(roots_.back().get());
    destroyQueue_.clear();
    Compact();
    found_.clear();
    Changed();
    name_ = "Main";
}

// Skips null slots, so the count is right before compaction too. A component queued for
// destruction still counts until it is freed.
size_t Scene::ComponentCount() const {
    return size_t(std::count_if(components_.begin(), components_.end(), [](auto* c) { return c != nullptr; }));
}

// --- scene manager ------------------------------------------------------------------

namespace {
// The holder is kept as an id because the staged objects live in the running scene for some frames
// and may be destroyed there before activation.
struct PendingLoad {
    std::string name;
    std::shared_ptr<SceneManager::AsyncOperation> op;  // null for an immediate load
    size_t stepsDone = 0;                                // preload steps, then the build
    ObjectRegistry::Id holder{};                         // the inactive holder of the built objects
    bool built = false;
};
std::vector<PendingLoad>& Pending() {
    static std::vector<PendingLoad> pending;
    return pending;
}

// Builds the scene's objects under a new inactive root of the current scene.
Node* BuildStaged(const std::string& name, const SceneManager::Builder& build) {
    Scene& scene = Scene::Current();
    Node* holder = Node::Create("[loading] " + name);
    holder->SetActive(false);
    // Saved and put back, so a build started inside another one leaves the outer build its own
    // parent.
    Node* previous = scene.BuildParent();
    scene.SetBuildParent(holder);
    if (build) build();
    scene.SetBuildParent(previous);
    return holder;
}

// The old scene goes, the staged objects become the roots and wake.
void Activate(const std::string& name, Node* holder) {
    Scene& scene = Scene::Current();
    holder->DontDestroyOnLoad();  // survives the unload below
    scene.Unload(name);
    // Copied first, since moving a child to the roots changes the list being read. The holder is
    // destroyed only after that, or the built objects would go with it.
    std::vector<Node*> built;
    for (auto& child : holder->Children()) built.push_back(child.get());
    for (Node* n : built) n->SetParent(nullptr, false);
    Node::DestroyImmediate(holder);
}
}  // namespace

std::map<std::string, SceneManager::Definition>& SceneManager::Builders() {
    static std::map<std::string, Definition> builders;
    return builders;
}

void SceneManager::Register(const std::string& name, Builder build) { Register(name, std::move(build), {}); }

void SceneManager::Register(const std::string& name, Builder build, std::vector<Builder> preload) {
    // Registering a name again replaces its earlier definition.
    Builders()[name] = Definition{std::move(build), std::move(preload)};
}

bool SceneManager::Has(const std::string& name) { return Builders().count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) {
    if (!Has(name)) {
        Log::Error("Scene '{}' is not registered", name);
        return;
    }
    Pending().push_back({name, nullptr});
}

// An unknown name still gives a non-null operation, but nothing advances it: progress stays 0 and
// isDone false. Check Has before waiting on a doubtful name.
std::shared_ptr<SceneManager::AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Has(name)) {
        Log::Error("Scene '{}' is not registered", name);
        return op;
    }
    Pending().push_back({name, op});
    return op;
}

const std::string& SceneManager::ActiveSceneName() { return Scene::Current().Name(); }

// Objects already staged are destroyed with their holder. The operations are not marked done, so a
// caller still holding one sees it stay as it was.
void SceneManager::ClearPending() {
    for (auto& p : Pending())
        if (Node* holder = dynamic_cast<Node*>(ObjectRegistry::Resolve(p.holder))) Node::DestroyImmediate(holder);
    Pending().clear();
}

void SceneManager::ProcessPending() {
    // A preload step or a build may ask for another scene (a scene that cannot be built does),
    // which appends to `pending`: nothing here holds a reference into it across such a call,
    // and what runs is a copy, safe from a scene registered meanwhile.
    auto& pending = Pending();
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!pending[i].op) {
            // Immediate: every step now, the objects straight into the fresh scene.
            PendingLoad load = std::move(pending[i]);
            pending.erase(pending.begin() + long(i));
            const Definition def = Builders()[load.name];
            for (auto& step : def.preload)
                if (step) step();
            Scene::Current().Unload(load.name);
            if (def.build) def.build();
            return;  // one load per frame
        }
        // Background: one unit of real work per frame while the current scene runs on.
        const Definition& def = Builders()[pending[i].name];
        const size_t steps = def.preload.size();
        if (pending[i].stepsDone < steps) {
            const Builder step = def.preload[pending[i].stepsDone];
            if (step) step();
            PendingLoad& p = pending[i];
            p.op->progress = LoadProgress(++p.stepsDone, steps + 1);
            continue;
        }
        if (!pending[i].built) {
            const Builder build = def.build;
            const std::string name = pending[i].name;
            const ObjectRegistry::Id holder = BuildStaged(name, build)->GetId();
            PendingLoad& p = pending[i];
            p.holder = holder;
            p.built = true;
            p.op->progress = LoadProgress(++p.stepsDone, steps + 1);
            continue;
        }
        if (!pending[i].op->allowSceneActivation) continue;
        PendingLoad load = std::move(pending[i]);
        pending.erase(pending.begin() + long(i));
        Node* holder = dynamic_cast<Node*>(ObjectRegistry::Resolve(load.holder));
        if (holder) Activate(load.name, holder);
        else Scene::Current().Unload(load.name);  // the holder was destroyed meanwhile
        load.op->progress = 1.f;
        load.op->isDone = true;
        return;
    }
}

}  // namespace engine

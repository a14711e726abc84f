#pragma once
// The loaded scene: root nodes (some kept across loads), the update list of components and the
// end-of-frame destroy queue. One scene is current at a time.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

class Node;
class Component;

class Scene {
public:
    static Scene& Current();
    Scene() = default;
    // Frees the nodes while the update list they unregister from still exists.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    const std::vector<std::unique_ptr<Node>>& Roots() const { return roots_; }
    // First node with this name, searched depth-first from the roots (active or not).
    Node* FindNode(const std::string& name) const;
    // First component of type T in the scene, active or not, in creation order.
    template <class T> T* FindComponent() const {
        for (Component* c : components_)
            if (auto* t = Component::Cast<T>(c); t && !IsGone(c)) return t;
        return nullptr;
    }
    // Every component of type T, active or not, in creation order. The list of each type is
    // kept until a component is added, destroyed or freed: callers ask every frame, and a
    // dynamic_cast over the whole scene per call is what a frame would cost.
    template <class T> std::vector<T*> FindComponents() const {
        const std::vector<void*>& found =
            Matching(typeid(T), [](Component* c) -> void* { return Component::Cast<T>(c); });
        std::vector<T*> out;
        out.reserve(found.size());
        for (void* p : found) out.push_back(static_cast<T*>(p));
        return out;
    }

    // Frame phases, called by the engine.
    void UpdateComponents();
    void FixedUpdateComponents();
    void LateUpdateComponents();
    void FlushDestroyed();
    void BroadcastApplicationPause(bool paused);

    // Frees every root that is not kept across loads and names the scene anew.
    void Unload(const std::string& nextName);
    // Frees everything, kept roots included (tests and shutdown).
    void Clear();
    size_t ComponentCount() const;

    // While set, a node created without a parent goes under this node instead of becoming a
    // root: a scene loading in the background builds under an inactive holder, so its
    // components wake only when the scene is activated.
    void SetBuildParent(Node* holder) { buildParent_ = holder; }
    Node* BuildParent() const { return buildParent_; }

private:
    friend class Node;
    friend class Component;
    static bool IsGone(const Component* c);
    // The cached matches of one type (pointers to T), rebuilt after any change.
    const std::vector<void*>& Matching(std::type_index type, void* (*cast)(Component*)) const;
    // A component was added, marked for destruction or freed.
    void Changed() { ++revision_; }
    void AddRoot(std::unique_ptr<Node> node);
    std::unique_ptr<Node> TakeRoot(Node* node);
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    void Compact();  // drops the freed components' places from every list
    void QueueDestroy(Object* o);
    void SetPersistent(Node* root);
    bool IsPersistentRoot(const Node* root) const;

    std::string name_ = "Main";
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<ObjectRegistry::Id> persistent_;
    std::vector<Component*> components_;  // creation order; null once freed
    // The same order, cut to what each phase has to visit: components not started yet, and
    // those whose type has its own Update, FixedUpdate or LateUpdate (null once freed).
    std::vector<Component*> unstarted_, updating_, fixedUpdating_, lateUpdating_;
    std::vector<ObjectRegistry::Id> destroyQueue_;
    bool compactPending_ = false;
    uint64_t revision_ = 1;
    struct Found {
        uint64_t revision = 0;
        std::vector<void*> items;
    };
    mutable std::unordered_map<std::type_index, Found> found_;
    Node* buildParent_ = nullptr;
};

// Named scenes built by C++ functions, loaded at the end of the frame.
class SceneManager {
public:
    using Builder = std::function<void()>;
    static void Register(const std::string& name, Builder build);
    static bool Has(const std::string& name);
    // Loads at the end of the current frame (or at once when no frame runs).
    static void LoadScene(const std::string& name);

    // A scene with work that can be done ahead of its objects (templates, sounds, fonts):
    // a background load runs one preload step per frame, then builds the objects under an
    // inactive holder; an immediate load runs everything at once.
    static void Register(const std::string& name, Builder build, std::vector<Builder> preload);

    // Background load: progress counts the finished steps up to 0.9, where the load waits for
    // allowSceneActivation; activating swaps the built objects in for the current scene.
    struct AsyncOperation {
        float progress = 0.f;
        bool allowSceneActivation = true;
        bool isDone = false;
    };
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static const std::string& ActiveSceneName();
    // Engine hook: advances background loads and performs a pending load.
    static void ProcessPending();
    // Drops every pending load (tests and shutdown).
    static void ClearPending();

    // Progress of a load that has finished `done` of `total` steps (the last 0.1 is activation).
    static float LoadProgress(size_t done, size_t total) {
        return total == 0 ? 0.9f : 0.9f * float(done) / float(total);
    }

private:
    struct Definition {
        Builder build;
        std::vector<Builder> preload;
    };
    static std::map<std::string, Definition>& Builders();
};

}  // namespace engine

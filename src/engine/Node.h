#pragma once
// Scene node: a named transform in a tree, owning its children and its components.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Component;
class Scene;

class Node : public Object {
public:
    // Creates a node under parent, or as a root of the current scene when parent is null.
    static Node* Create(std::string name, Node* parent = nullptr);

    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // --- hierarchy ------------------------------------------------------------
    Node* GetParent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    Node* GetChild(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    // Direct child by name, or a path "a/b/c" of children.
    Node* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    // Moves under a new parent (null: scene root). With worldPositionStays the world
    // position, rotation and scale are kept.
    void SetParent(Node* parent, bool worldPositionStays = true);
    bool IsChildOf(const Node* ancestor) const;

    // --- activity ---------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- transform (2D with a z for depth; rotation around z in degrees) --------
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Moved();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Moved();
    }
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) {
        localRotation_ = degrees;
        Moved();
    }

    Vec3 Position() const;  // world
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;
    float Rotation() const;  // world
    void SetRotation(float worldDegrees);
    Affine2 LocalToWorld() const;
    Affine2 LocalMatrix() const {
        if (localDirty_) {
            local_ = Affine2::TRS(localPosition_.xy(), localRotation_, localScale_.xy());
            localDirty_ = false;
        }
        return local_;
    }
    Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }

    // --- components --------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        static_cast<Component*>(raw)->phases_ = Component::PhasesOf<T>();
        static_cast<Component*>(raw)->typeId_ = Component::TypeIdOf<T>();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = Component::Cast<T>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = Component::Cast<T>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (!ch->IsDestroying())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // --- lifetime -------------------------------------------------------------------
    // Marks the node and its subtree; they are disabled at once and freed after the frame's
    // late update. Refs read null from this moment.
    static void Destroy(Node* node);
    static void Destroy(Component* component);
    // Frees at once. Never call it on a node whose own code is on the stack.
    static void DestroyImmediate(Node* node);
    // Keeps this root node (and its subtree) across scene loads.
    void DontDestroyOnLoad();
    bool IsPersistent() const;

private:
    friend class Scene;
    friend class Component;
    explicit Node(std::string name);

    void AttachComponent(std::unique_ptr<Component> component);
    void PropagateActiveChange();
    void RecomputeActive();  // refreshes the cached activeInHierarchy_ of the subtree
    void MarkDestroying();
    void DeliverDestroy();  // OnDisable/OnDestroy for the subtree, children first
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_)
            if (!ch->IsDestroying()) ch->CollectInChildren<T>(out, includeInactive);
    }

    // The transform changed (its own values or its parent): the cached matrices are stale.
    void Moved() {
        localDirty_ = true;
        moved_ = ++transformClock_;
    }

    std::string name_;
    Node* parent_ = nullptr;  // non-owning
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ of this node and every ancestor
    Vec3 localPosition_{};
    Vec3 localScale_ = Vec3::One();
    float localRotation_ = 0.f;
    // Matrices kept between changes. A move stamps the node with the next tick of one clock;
    // the world matrix, stamped when it was made, holds while no node on the way to the root
    // moved since (each move stamps a later tick than any the cache could hold).
    static inline uint64_t transformClock_ = 0;
    uint64_t moved_ = ++transformClock_;
    mutable Affine2 local_{};
    mutable bool localDirty_ = true;
    mutable Affine2 world_{};
    mutable uint64_t worldAt_ = 0;  // the clock when world_ was made; 0: never
};

}  // namespace engine

namespace engine {
template <class T> T* Component::GetComponent() const { return node_ ? node_->GetComponent<T>() : nullptr; }
// OnEnable delivered and not yet undone is the first test: the one most components on an
// inactive node fail, read from the component alone.
inline bool Component::IsActiveAndEnabled() const {
    return enabledCalled_ && enabled_ && !destroying_ && node_ && node_->ActiveInHierarchy();
}
}  // namespace engine

/*
 * Implements the scene tree: who owns a node, whether it is active, where it stands and how it
 * goes away. A parent owns its children and the current Scene takes the roots, so reparenting
 * moves the owning pointer from one list to another. Activity is cached per node and refreshed
 * down the subtree before components hear of a change. World matrices are cached against one clock
 * shared by all nodes. Destruction first marks a subtree, and OnDestroy is delivered in a separate
 * pass.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Children and components go first, while this node is still whole.
    children_.clear();
    components_.clear();
}

Node* Node::Create(std::string name, Node* parent) {
    std::unique_ptr<Node> node(new Node(std::move(name)));
    Node* raw = node.get();
    // Without an explicit parent the scene may supply one; the node becomes a root only when that
    // is null too.
    if (!parent) parent = Scene::Current().BuildParent();
    if (parent) {
        raw->parent_ = parent;
        raw->Moved();
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(node));
        // Marked after linking, so a node created under a dying parent is dying from the start, as
        // are components attached to it later.
        if (parent->IsDestroying()) raw->MarkDestroying();
    } else {
        Scene::Current().AddRoot(std::move(node));
    }
    return raw;
}

// Takes one path segment per turn, skipping children being destroyed so that a replacement of the
// same name is found. An empty path gives null, not this node; "a/" gives the same as "a".
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& ch : current->children_)
            if (!ch->IsDestroying() && ch->name_ == part) { next = ch.get(); break; }
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(current == this ? nullptr : current);
}

int Node::GetSiblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return int(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    std::unique_ptr<Node> self = std::move(*it);
    list.erase(it);
    // The index counts positions after removal: in a, b, c, moving a to 1 gives b, a, c. Moving it
    // to 2 meets a list of two and appends, as a negative index does.
    if (index < 0 || size_t(index) >= list.size()) list.push_back(std::move(self));
    else list.insert(list.begin() + index, std::move(self));
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    // A node may not go under itself or its own descendant: the tree would then own itself in a
    // ring, cut off from the scene.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // World values are read before the link changes, since each is worked out through the old
    // parent chain.
    Vec3 worldPos = Position();
    Vec3 worldScale = LossyScale();
    float worldRot = Rotation();
    bool wasActive = ActiveInHierarchy();

    std::unique_ptr<Node> self;
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
        self = std::move(*it);
        list.erase(it);
    } else {
        self = Scene::Current().TakeRoot(this);
    }
    if (!self) return;
    parent_ = parent;
    // The local values are unchanged here, but the new parent makes the cached world matrix stale.
    Moved();
    if (parent) parent->children_.push_back(std::move(self));
    else Scene::Current().AddRoot(std::move(self));
    RecomputeActive();

    if (worldPositionStays) {
        if (parent) {
            Vec3 ps = parent->LossyScale();
            // World scale 6 under a parent scale of 3 becomes local 2. An axis the parent scales
            // to zero gets 0 instead of a division by zero.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
                           ps.z != 0 ? worldScale.z / ps.z : 0.f};
            localRotation_ = worldRot - parent->Rotation();
        } else {
            localScale_ = worldScale;
            localRotation_ = worldRot;
        }
        Moved();
        SetPosition(worldPos);
    }
    // Told last, so that handlers see the new parent and the final transform.
    if (wasActive != ActiveInHierarchy()) PropagateActiveChange();
}

// Goes from the top down because each child reads its parent's cached flag. No component is called
// here, so the whole subtree agrees before PropagateActiveChange runs handlers.
void Node::RecomputeActive() {
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& ch : children_) ch->RecomputeActive();
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool before = ActiveInHierarchy();
    activeSelf_ = active;
    RecomputeActive();
    // Under an inactive parent both values are false, so switching this node changes nothing for
    // its components.
    if (before != ActiveInHierarchy()) PropagateActiveChange();
}

void Node::PropagateActiveChange() {
    // Index loops: a handler may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->RefreshEnabledState();
    // A child switched off itself was inactive before and still is, so its subtree is skipped.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->activeSelf_) children_[i]->PropagateActiveChange();
}

// A move stamps only the node that moved, so the check climbs to the root. With a matrix made at
// tick 10, a parent moved at tick 11 forces a rebuild, while a sibling's move does not.
Affine2 Node::LocalToWorld() const {
    bool fresh = worldAt_ != 0;
    for (const Node* n = this; n && fresh; n = n->parent_) fresh = n->moved_ <= worldAt_;
    if (fresh) return world_;
    // Multiplied from this node outwards, as always: the same float result as before caching.
    Affine2 m = LocalMatrix();
    for (const Node* n = parent_; n; n = n->parent_) m = n->LocalMatrix() * m;
    world_ = m;
    worldAt_ = transformClock_;
    return m;
}

// Only x and y pass through the parent's matrix. Depth is a plain sum, untouched by scale or
// rotation: z 1 under a parent at z 2 gives 3.
Vec3 Node::Position() const {
    Vec2 p = parent_ ? parent_->LocalToWorld().Apply(localPosition_.xy()) : localPosition_.xy();
    float z = localPosition_.z;
    for (const Node* n = parent_; n; n = n->parent_) z += n->localPosition_.z;
    return {p.x, p.y, z};
}

void Node::SetPosition(Vec3 world) {
    if (!parent_) {
        SetLocalPosition(world);
        return;
    }
    Vec2 local = parent_->LocalToWorld().Inverse().Apply(world.xy());
    float parentZ = parent_->Position().z;
    SetLocalPosition({local.x, local.y, world.z - parentZ});
}

// Multiplies axis by axis and takes no account of rotation between the levels.
Vec3 Node::LossyScale() const {
    Vec3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_) s = {s.x * n->localScale_.x, s.y * n->localScale_.y, s.z * n->localScale_.z};
    return s;
}

float Node::Rotation() const {
    float r = localRotation_;
    for (const Node* n = parent_; n; n = n->parent_) r += n->localRotation_;
    return r;
}

void Node::SetRotation(float worldDegrees) { SetLocalRotation(worldDegrees - (parent_ ? parent_->Rotation() : 0.f)); }

void Node::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->node_ = this;
    components_.push_back(std::move(component));
    Scene::Current().RegisterComponent(c);
    // On a dying node the component is still owned and registered, but returns before it could be
    // enabled.
    if (IsDestroying()) {
        c->destroying_ = true;
        return;
    }
    c->RefreshEnabledState();
}

// The flag is set before any component is called, so a nested call returns at once and whatever a
// handler adds is marked on arrival.
void Node::MarkDestroying() {
    if (destroying_) return;
    destroying_ = true;
    if (!components_.empty()) Scene::Current().Changed();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        c->destroying_ = true;
        c->RefreshEnabledState();
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->MarkDestroying();
}

// Only components that were awakened get OnDestroy. destroyed_ is set before the call, so a second
// pass over the same component cannot deliver it again.
void Node::DeliverDestroy() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->DeliverDestroy();
    if (!components_.empty()) Scene::Current().Changed();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        c->destroying_ = true;
        c->RefreshEnabledState();
        if (!c->destroyed_ && c->awakened_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
        c->destroyed_ = true;
    }
}

void Node::Destroy(Node* node) {
    // A node already marked is ignored, so repeated calls do not queue it twice.
    if (!node || node->IsDestroying()) return;
    node->MarkDestroying();
    Scene::Current().QueueDestroy(node);
}

void Node::Destroy(Component* component) {
    if (!component || component->IsDestroying()) return;
    component->destroying_ = true;
    Scene::Current().Changed();
    component->RefreshEnabledState();
    Scene::Current().QueueDestroy(component);
}

void Node::DestroyImmediate(Node* node) {
    if (!node) return;
    node->MarkDestroying();
    node->DeliverDestroy();
    if (node->parent_) {
        auto& list = node->parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [node](auto& p) { return p.get() == node; });
        if (it != list.end()) {
            // Takes ownership before the erase, so the node's destructor runs at the end of this
            // block, when the parent's list no longer holds it.
            std::unique_ptr<Node> doomed = std::move(*it);
            list.erase(it);
        }
    } else {
        auto doomed = Scene::Current().TakeRoot(node);
    }
}

// Climbs to the root first: called on a child, it keeps the whole tree the child belongs to.
void Node::DontDestroyOnLoad() {
    Node* root = this;
    while (root->parent_) root = root->parent_;
    Scene::Current().SetPersistent(root);
}

bool Node::IsPersistent() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return Scene::Current().IsPersistentRoot(root);
}

}  // namespace engine

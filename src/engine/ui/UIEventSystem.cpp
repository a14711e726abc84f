/*
 * Holds one selected node for the whole program and passes selection changes and keys to its
 * enabled UIKeyReceiver components. SetSelectedObject tells the old node first, then the new one.
 * SendKey asks the receivers in turn until one uses the key.
 */
#include "engine/ui/UIEventSystem.h"

#include "engine/Node.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIElement.h"

namespace engine {

namespace {
// The walk stops when f returns true; the selection callbacks return false so that each enabled
// receiver is told.
template <class F> void ForKeyReceivers(Node* node, F&& f) {
    if (!node) return;
    for (Component* c : node->GetComponents<Component>())
        if (auto* r = dynamic_cast<UIKeyReceiver*>(c); r && c->IsActiveAndEnabled())
            if (f(*r)) return;
}
}  // namespace

Ref<Node>& UIEventSystem::Selected() {
    static Ref<Node> selected;
    return selected;
}

bool UIEventSystem::IsPointerOverGameObject() {
    // Any handler that runs before the world's (the interface and overlays) counts.
    return Input::IsOverHandler(Input::PointerPosition(), Input::kWorldPriority);
}

std::vector<UIElement*> UIEventSystem::RaycastAll(Vec2 screen) { return UI::RaycastAll(screen); }

Node* UIEventSystem::SelectedObject() {
    Node* n = Selected().Get();
    return n && n->ActiveInHierarchy() ? n : nullptr;
}

void UIEventSystem::SetSelectedObject(Node* node) {
    Node* old = Selected().Get();
    if (old == node) return;
    // Stored before the callbacks run, so an OnDeselect that asks for SelectedObject no longer
    // finds the old node.
    Selected() = node;
    ForKeyReceivers(old, [](UIKeyReceiver& r) {
        r.OnDeselect();
        return false;
    });
    ForKeyReceivers(node, [](UIKeyReceiver& r) {
        r.OnSelect();
        return false;
    });
}

bool UIEventSystem::SendKey(const KeyEvent& key) {
    bool used = false;
    ForKeyReceivers(SelectedObject(), [&](UIKeyReceiver& r) { return used = r.OnUIKey(key); });
    return used;
}

// Drops the selection without calling OnDeselect.
void UIEventSystem::Reset() { Selected() = nullptr; }

}  // namespace engine

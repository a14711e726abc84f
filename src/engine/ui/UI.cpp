/*
 * Draws the interface and routes pointer and key input into it. Drawing and hit testing walk the
 * same node trees from the same sorted root canvases, so the hit list reversed has the topmost
 * element first. A press finds that element, then climbs its ancestors for one component to take
 * the press and one to take a drag; both are remembered until release or cancel. Enabling a canvas
 * registers the single handler with Input. Elements work in canvas units of a fixed reference
 * size, and screen points are converted on the way in.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/render/Drawable.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UILayoutGroup.h"

namespace engine {

namespace {

// Root canvases of the current scene, back to front.
std::vector<UICanvas*> RootCanvases() {
    std::vector<UICanvas*> out;
    for (UICanvas* c : Scene::Current().FindComponents<UICanvas>()) {
        if (!c->IsActiveAndEnabled()) continue;
        Node* parent = c->GetNode()->GetParent();
        if (parent && parent->GetComponentInParent<UICanvas>()) continue;  // drawn by its outer canvas
        out.push_back(c);
    }
    // Stable, so canvases of equal order keep the same sequence for drawing and for hit testing.
    std::stable_sort(out.begin(), out.end(), [](UICanvas* a, UICanvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// The node's first enabled clipping element decides; further ones on the same node are ignored.
UIElement* ClipOf(Node* node) {
    for (UIElement* e : node->GetComponents<UIElement>())
        if (e->IsEnabled() && e->clipChildren) return e;
    return nullptr;
}

// Skipping a node skips its whole subtree. The context is copied, so a tint reaches the node's
// descendants but not its siblings.
void DrawNode(Node* node, const RenderContext& parent) {
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    RenderContext ctx = parent;
    auto elements = node->GetComponents<UIElement>();
    // All tints are gathered before anything is drawn, so an element is also tinted by those
    // listed after it on the same node.
    for (UIElement* e : elements)
        if (e->IsEnabled()) ctx.tint = ctx.tint * e->stateTint;
    for (UIElement* e : elements)
        if (e->IsEnabled()) {
            ctx.list.BeginItem();
            e->DrawUI(ctx, e->ToCanvas());
        }
    UIElement* clip = ClipOf(node);
    if (clip) {
        Rect r = clip->CanvasRect();
        // The corners are sorted with min and fabs, so the size stays positive even if the view
        // mirrors an axis. The clip is pushed after the node's own elements, so it limits the
        // children only.
        Vec2 a = ctx.view.Apply({r.x, r.y}), b = ctx.view.Apply({r.x + r.w, r.y + r.h});
        ctx.list.PushClipRect({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
    }
    for (auto& child : node->Children()) DrawNode(child.get(), ctx);
    // Tests the pointer found before the push, so push and pop stay paired whatever the children
    // do while drawing.
    if (clip) ctx.list.PopClipRect();
}

// Appends in drawing order, parents before children, so a later hit lies on top. The node's own
// elements are tested before its clip can stop the descent.
void RaycastNode(Node* node, Vec2 p, std::vector<UIElement*>& hits) {
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    for (UIElement* e : node->GetComponents<UIElement>())
        if (e->IsEnabled() && e->raycastTarget && e->HitTest(p)) hits.push_back(e);
    // What a scroll viewport clips away cannot be touched either.
    if (UIElement* clip = ClipOf(node); clip && !clip->HitTest(p)) return;
    for (auto& child : node->Children()) RaycastNode(child.get(), p, hits);
}

// Climbs from the node to the first active receiver that pred accepts. The climb ends with the
// nearest node carrying a canvas, whose own components are still asked. owner gets the component
// found, or null.
template <class Pred> UIPointerReceiver* ReceiverFrom(Node* node, Pred&& pred, Ref<Component>& owner) {
    for (Node* n = node; n; n = n->GetParent()) {
        for (Component* c : n->GetComponents<Component>()) {
            auto* r = dynamic_cast<UIPointerReceiver*>(c);
            if (r && c->IsActiveAndEnabled() && pred(*r)) {
                owner = c;
                return r;
            }
        }
        if (n->GetComponent<UICanvas>()) break;
    }
    owner = nullptr;
    return nullptr;
}

// Follows one press from down to up or cancel. Press and drag may belong to different components:
// a press on a button inside a scroll list can go to the button while the list waits for a drag.
// Receivers are fetched again through Press() and Drag() before use, because a callback may
// disable or destroy their owner.
class InterfaceHandler : public PointerHandler, public KeyHandler {
public:
    bool OnPointerDown(Vec2 screen) override {
        Reset();
        UIElement* e = UI::Raycast(screen);
        if (!e) {
            UIEventSystem::SetSelectedObject(nullptr);
            return false;
        }
        Vec2 p = UI::ScreenToCanvas(screen);
        start_ = last_ = p;
        ReceiverFrom(e->GetNode(), [](UIPointerReceiver& r) { return r.TakesPress(); }, press_);
        ReceiverFrom(e->GetNode(), [](UIPointerReceiver& r) { return r.TakesDrag(); }, drag_);
        // Pressing elsewhere takes the keyboard focus away from an input field.
        if (Node* sel = UIEventSystem::SelectedObject()) {
            Component* pc = press_.Get();
            // Selection survives only when the press receiver sits on the selected node itself.
            if (!pc || pc->GetNode() != sel) UIEventSystem::SetSelectedObject(nullptr);
        }
        // Comes after the selection is cleared, so a selection the receiver makes here stays.
        if (auto* r = Press()) r->OnUIPointerDown(p);
        return true;
    }
    void OnPointerMove(Vec2 screen) override {
        Vec2 p = UI::ScreenToCanvas(screen);
        Vec2 delta = p - last_;
        last_ = p;
        // Distance is measured from the press point, not from the last move, so slow movement adds
        // up to a drag too.
        if (!dragging_ && Drag() && (p - start_).Length() >= UIEventSystem::kDragThreshold) {
            dragging_ = true;
            // When another component takes the drag, the press is cancelled and forgotten, so its
            // release cannot count as a click. A component holding both roles keeps its press.
            if (auto* r = Press(); r && press_.Get() != drag_.Get()) {
                r->OnUIPointerCancel();
                press_ = nullptr;
            }
            if (auto* d = Drag()) d->OnUIBeginDrag(p);
            // The first drag step covers the whole way since the press: down at 100, moves to 104
            // and 112, drag starting at 112 gives 12 rather than 8.
            delta = p - start_;
        }
        if (dragging_) {
            if (auto* d = Drag()) d->OnUIDrag(p, delta);
        } else if (auto* r = Press()) {
            r->OnUIPointerMove(p);
        }
    }
    void OnPointerUp(Vec2 screen) override {
        Vec2 p = UI::ScreenToCanvas(screen);
        if (dragging_) {
            if (auto* d = Drag()) d->OnUIEndDrag(p);
            // Reached only by a component that takes both press and drag; false tells it that the
            // release is no click.
            if (auto* r = Press()) r->OnUIPointerUp(p, false);
        } else if (auto* r = Press()) {
            Component* c = press_.Get();
            UIElement* target = c->GetComponent<UIElement>();
            // Worked out before the callback, which may move or disable the element. A receiver
            // without a UIElement on its node counts as not over.
            bool over = target && target->IsActiveAndEnabled() && target->HitTest(p);
            r->OnUIPointerUp(p, over);
        }
        Reset();
    }
    void OnPointerCancel() override {
        // A cancel brings no position, so the drag ends at the last known point.
        if (dragging_)
            if (auto* d = Drag()) d->OnUIEndDrag(last_);
        if (auto* r = Press()) r->OnUIPointerCancel();
        Reset();
    }
    bool HitTest(Vec2 screen) const override { return UI::IsOverUI(screen); }

    bool OnKey(const KeyEvent& key) override { return UIEventSystem::SendKey(key); }
    bool OnText(const std::string& text) override {
        return WithSelected([&](UIKeyReceiver& r) { return r.OnUIText(text); });
    }
    bool OnComposition(const std::string& text, int cursor) override {
        return WithSelected([&](UIKeyReceiver& r) { return r.OnUIComposition(text, cursor); });
    }

    bool registered = false;
    Component* PressOwner() const { return press_.Get(); }

private:
    // Offers the input to the selected node's active key receivers in turn and stops at the first
    // that returns true.
    template <class F> static bool WithSelected(F&& f) {
        Node* n = UIEventSystem::SelectedObject();
        if (!n) return false;
        for (Component* c : n->GetComponents<Component>())
            if (auto* r = dynamic_cast<UIKeyReceiver*>(c); r && c->IsActiveAndEnabled() && f(*r)) return true;
        return false;
    }
    UIPointerReceiver* Press() const {
        Component* c = press_.Get();
        return c && c->IsActiveAndEnabled() ? dynamic_cast<UIPointerReceiver*>(c) : nullptr;
    }
    UIPointerReceiver* Drag() const {
        Component* c = drag_.Get();
        return c && c->IsActiveAndEnabled() ? dynamic_cast<UIPointerReceiver*>(c) : nullptr;
    }
    void Reset() {
        press_ = nullptr;
        drag_ = nullptr;
        dragging_ = false;
    }
    Ref<Component> press_, drag_;
    Vec2 start_, last_;
    bool dragging_ = false;
};

// Built on first use and kept until the program ends, so the pointer given to Input stays valid.
InterfaceHandler& Handler() {
    static InterfaceHandler handler;
    return handler;
}

}  // namespace

// Unlike Press(), this also reports an owner that has been disabled since the press.
Component* UI::PressOwner() { return Handler().PressOwner(); }

void UI::EnsureHandler() {
    // Once only: re-adding a handler drops the press it currently owns.
    InterfaceHandler& h = Handler();
    if (h.registered) return;
    h.registered = true;
    Input::AddHandler(&h, Input::kInterfacePriority);
    Input::AddKeyHandler(&h, Input::kInterfacePriority);
}

void UICanvas::OnEnable() { UI::EnsureHandler(); }

// Each axis scales on its own, so the middle of the screen is the middle of the canvas at any
// aspect ratio. The floor of 1 prevents a division by zero when the screen has no size.
Vec2 UI::ScreenToCanvas(Vec2 screen, Vec2 screenSize) {
    return {screen.x * UICanvas::kReferenceWidth / std::max(screenSize.x, 1.f),
            screen.y * UICanvas::kReferenceHeight / std::max(screenSize.y, 1.f)};
}

Vec2 UI::CanvasToScreen(Vec2 canvas, Vec2 screenSize) {
    return {canvas.x * screenSize.x / UICanvas::kReferenceWidth, canvas.y * screenSize.y / UICanvas::kReferenceHeight};
}

std::vector<UIElement*> UI::RaycastAll(Vec2 screen) {
    Vec2 p = ScreenToCanvas(screen);
    std::vector<UIElement*> hits;
    for (UICanvas* c : RootCanvases()) RaycastNode(c->GetNode(), p, hits);
    // Hits were gathered back to front; callers expect the topmost first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

namespace {
// Follows the skipping rule of DrawNode, but also lists nodes without elements and those that a
// clip hides.
void CollectDrawn(Node* node, std::vector<Node*>& out) {
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    out.push_back(node);
    for (auto& child : node->Children()) CollectDrawn(child.get(), out);
}
}  // namespace

std::vector<Node*> UI::DrawnNodes() {
    std::vector<Node*> out;
    for (UICanvas* c : RootCanvases()) CollectDrawn(c->GetNode(), out);
    return out;
}

UIElement* UI::Raycast(Vec2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

bool UI::IsOverUI(Vec2 screen) { return Raycast(screen) != nullptr; }

bool UI::IsPointerOverUI() { return IsOverUI(Input::PointerPosition()); }

void UI::RefreshLayout() {
    // Inner groups first, so an outer group sees its children's fitted sizes.
    auto groups = Scene::Current().FindComponents<UILayoutGroup>();
    // Counts the node and its ancestors, so a root gives 1 and a group at depth 5 is applied
    // before one at depth 3.
    auto depth = [](UILayoutGroup* g) {
        int d = 0;
        for (Node* n = g->GetNode(); n; n = n->GetParent()) ++d;
        return d;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](UILayoutGroup* a, UILayoutGroup* b) { return depth(a) > depth(b); });
    for (UILayoutGroup* g : groups)
        if (g->IsActiveAndEnabled()) g->Apply();
}

void UI::Draw(RenderContext& ctx, Vec2 screenSize) {
    auto canvases = RootCanvases();
    if (canvases.empty()) return;
    // Must precede drawing, which reads the sizes and places set here. RaycastAll runs no layout
    // itself.
    RefreshLayout();
    // Works on a copy, so the caller's view and axis direction stay as they were.
    RenderContext ui = ctx;
    float sx = screenSize.x / UICanvas::kReferenceWidth, sy = screenSize.y / UICanvas::kReferenceHeight;
    ui.view = Affine2{sx, 0, 0, sy, 0, 0};
    // One figure for two axes, their geometric mean: sx 4 and sy 1 give 2.
    ui.pixelsPerUnit = std::sqrt(sx * sy);
    ui.yUp = false;
    for (UICanvas* c : canvases) DrawNode(c->GetNode(), ui);
}

}  // namespace engine

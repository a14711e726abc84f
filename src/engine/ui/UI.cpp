#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/render/Drawable.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"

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
    std::stable_sort(out.begin(), out.end(), [](UICanvas* a, UICanvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void DrawNode(Node* node, const RenderContext& parent) {
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    RenderContext ctx = parent;
    auto elements = node->GetComponents<UIElement>();
    for (UIElement* e : elements)
        if (e->IsEnabled()) ctx.tint = ctx.tint * e->stateTint;
    for (UIElement* e : elements)
        if (e->IsEnabled()) e->DrawUI(ctx, e->ToCanvas());
    for (auto& child : node->Children()) DrawNode(child.get(), ctx);
}

void RaycastNode(Node* node, Vec2 p, UIElement*& top) {
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    for (UIElement* e : node->GetComponents<UIElement>())
        if (e->IsEnabled() && e->raycastTarget && e->HitTest(p)) top = e;
    for (auto& child : node->Children()) RaycastNode(child.get(), p, top);
}

class InterfaceHandler : public PointerHandler {
public:
    bool OnPointerDown(Vec2 screen) override {
        pressed_ = nullptr;
        UIElement* e = UI::Raycast(screen);
        if (!e) return false;
        UIButton* b = e->GetNode()->GetComponentInParent<UIButton>();
        if (b && b->IsActiveAndEnabled()) {
            pressed_ = b;
            b->SetPressed(true);
        }
        return true;
    }
    void OnPointerMove(Vec2 screen) override {
        if (UIButton* b = pressed_.Get()) b->SetPressed(Over(b, screen));
    }
    void OnPointerUp(Vec2 screen) override {
        UIButton* b = pressed_.Get();
        pressed_ = nullptr;
        if (!b) return;
        bool click = Over(b, screen) && b->IsInteractable() && b->IsActiveAndEnabled();
        b->SetPressed(false);
        // The click may close the popup that owns the button; call a copy.
        if (click)
            if (auto fn = b->onClick) fn();
    }
    void OnPointerCancel() override {
        if (UIButton* b = pressed_.Get()) b->SetPressed(false);
        pressed_ = nullptr;
    }
    bool HitTest(Vec2 screen) const override { return UI::IsOverUI(screen); }

    bool registered = false;

private:
    static bool Over(UIButton* b, Vec2 screen) {
        UIElement* t = b->Target();
        return t && t->IsActiveAndEnabled() && t->HitTest(UI::ScreenToCanvas(screen));
    }
    Ref<UIButton> pressed_;
};

InterfaceHandler& Handler() {
    static InterfaceHandler handler;
    return handler;
}

}  // namespace

void UI::EnsureHandler() {
    // Once only: re-adding a handler drops the press it currently owns.
    InterfaceHandler& h = Handler();
    if (h.registered) return;
    h.registered = true;
    Input::AddHandler(&h, Input::kInterfacePriority);
}

void UICanvas::OnEnable() { UI::EnsureHandler(); }

Vec2 UI::ScreenToCanvas(Vec2 screen, Vec2 screenSize) {
    return {screen.x * UICanvas::kReferenceWidth / std::max(screenSize.x, 1.f),
            screen.y * UICanvas::kReferenceHeight / std::max(screenSize.y, 1.f)};
}

UIElement* UI::Raycast(Vec2 screen) {
    Vec2 p = ScreenToCanvas(screen);
    UIElement* top = nullptr;
    for (UICanvas* c : RootCanvases()) RaycastNode(c->GetNode(), p, top);
    return top;
}

bool UI::IsOverUI(Vec2 screen) { return Raycast(screen) != nullptr; }

bool UI::IsPointerOverUI() { return IsOverUI(Input::PointerPosition()); }

void UI::Draw(RenderContext& ctx, Vec2 screenSize) {
    auto canvases = RootCanvases();
    if (canvases.empty()) return;
    RenderContext ui = ctx;
    float sx = screenSize.x / UICanvas::kReferenceWidth, sy = screenSize.y / UICanvas::kReferenceHeight;
    ui.view = Affine2{sx, 0, 0, sy, 0, 0};
    ui.pixelsPerUnit = std::sqrt(sx * sy);
    ui.yUp = false;
    for (UICanvas* c : canvases) DrawNode(c->GetNode(), ui);
}

}  // namespace engine

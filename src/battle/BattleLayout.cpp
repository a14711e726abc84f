/*
 * Turns the live scene into plain rectangles that can be compared without drawing anything.
 * Capture works in three passes: the interface tree, already in canvas coordinates, then world
 * labels and tower floors, both carried to the screen through the main camera's transform. Later
 * passes need more of the scene: without a camera the result holds interface rectangles alone, and
 * without a GameController it has no floors. BattleFramingNeed goes the other way, from tower
 * sizes in world units to the heights the camera has to show.
 */
#include "battle/BattleLayout.h"

#include <algorithm>
#include <typeinfo>

#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/TapArea.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/TextMetrics.h"
#include "world/Floor.h"
#include "world/FloorBadges.h"
#include "world/Tower.h"

using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kRoofShown = 0.6f;    // world units of roof kept on screen above the top floor
constexpr float kGroundShown = 0.1f;  // and of the ground slab below the bottom one

Rect ScreenBox(const engine::Affine2& localToScreen, Vec2 lo, Vec2 hi) {
    return engine::TransformedBounds(localToScreen, lo, hi);
}

// Whether an interface element puts anything on the screen.
bool Draws(const engine::UIElement* e) {
    // An element flat in one axis only gets past this test; CollectInterface drops it later if its
    // visible rectangle has no area.
    if (e->size.x <= 0.f && e->size.y <= 0.f) return false;
    if (auto* image = dynamic_cast<const engine::UIImage*>(e))
        return image->color.a > 0.01f || image->outlineWidth > 0.f || !image->icon.empty() || image->shadowBlur > 0.f;
    if (auto* text = dynamic_cast<const engine::UIText*>(e)) return !text->text.empty() && text->color.a > 0.01f;
    // Containers draw nothing themselves; any other element kind is assumed to draw.
    return typeid(*e) != typeid(engine::UIElement) && typeid(*e) != typeid(engine::UICanvas);
}

// The part of `r` inside `clip` (an empty rect when they do not meet).
Rect Intersect(const Rect& r, const Rect& clip) {
    // Rectangles that miss each other give a negative extent, which is cut to 0: x 0 to 10 against
    // x 20 to 30 gives x0 = 20, x1 = 10 and a width of 0.
    const float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const float x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Drawn rects under `node`; an element that clips its children (a scroll list) hides what lies
// outside it.
void CollectInterface(engine::Node* node, std::vector<Rect>& out, Rect clip) {
    // An inactive node hides its whole subtree, while a disabled element is merely skipped and the
    // node's children are still walked.
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    for (engine::UIElement* e : node->GetComponents<engine::UIElement>()) {
        if (!e->IsEnabled()) continue;
        Rect r = e->CanvasRect();
        if (Draws(e)) {
            Rect seen = Intersect(r, clip);
            if (seen.w > 0.f && seen.h > 0.f) out.push_back(seen);
        }
        // Narrowed after the element's own rectangle is stored, so an element is cut by its
        // ancestors and not by itself. The clip is passed by value, so sibling nodes keep the
        // wider one.
        if (e->clipChildren) clip = Intersect(r, clip);
    }
    for (auto& child : node->Children()) CollectInterface(child.get(), out, clip);
}

float TowerTop(const Tower* tower) {
    if (!tower || !tower->GetNode()) return 0.f;
    const Floor::Layout& L = Floor::DefaultLayout();
    int count = tower->FloorCount();
    float base = tower->GetNode()->Position().y;
    if (count <= 0) return base + kRoofShown;
    // There is one gap fewer than there are floors. With a floor height of 2, a gap of 0.5 and 3
    // floors this is base + 2 * 2.5 + 2 + 0.6, or base + 7.6.
    return base + float(count - 1) * (L.floorHeight + L.floorDistance) + L.floorHeight + kRoofShown;
}

}  // namespace

// The comparisons are strict, so rectangles that merely share an edge do not overlap; Inside, by
// contrast, accepts shared edges.
bool BattleLayout::Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool BattleLayout::Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

BattleLayout BattleLayout::Capture() {
    BattleLayout layout;
    const Rect view{0.f, 0.f, layout.view.x, layout.view.y};

    for (engine::UICanvas* canvas : engine::Scene::Current().FindComponents<engine::UICanvas>()) {
        if (!canvas->IsActiveAndEnabled()) continue;
        engine::Node* parent = canvas->GetNode()->GetParent();
        if (parent && parent->GetComponentInParent<engine::UICanvas>()) continue;  // walked with its outer canvas
        // The starting clip is far larger than the view, so interface parts beyond the screen edge
        // are recorded too, unless a clipping ancestor cuts them.
        CollectInterface(canvas->GetNode(), layout.hud, {-1e6f, -1e6f, 2e6f, 2e6f});
    }

    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return layout;
    const engine::Affine2 toScreen = cam->WorldToScreen();

    for (engine::TextLabel* label : engine::Scene::Current().FindComponents<engine::TextLabel>()) {
        if (!label->IsActiveAndEnabled() || label->text.empty() || label->color.a <= 0.01f) continue;
        float w = FloorBadges::TextWidth(label->text, label->fontSize);
        float h = label->fontSize * TextMetrics::kLineHeight;
        // The share of the width lying left of the node's origin: the box runs from 0 to w for
        // left, -w to 0 for right and -w/2 to w/2 otherwise.
        float px = label->alignment == engine::TextAlign::Left ? 0.f : label->alignment == engine::TextAlign::Right ? 1.f : 0.5f;
        Rect r = ScreenBox(toScreen * label->GetNode()->LocalToWorld(), {-px * w, -h / 2.f}, {(1.f - px) * w, h / 2.f});
        // A label partly in view is kept with its full, uncut rectangle.
        if (Overlap(r, view)) layout.texts.push_back({label->text, r});
    }

    GameController* gc = GameController::Instance();
    if (!gc) return layout;
    auto addTower = [&](Tower* tower, int index) {
        if (!tower) return;
        for (int i = 0; i < tower->FloorCount(); ++i) {
            Floor* f = tower->GetFloor(i);
            auto* area = f ? f->GetComponent<engine::TapArea>() : nullptr;
            if (!area) continue;
            FloorBox box;
            box.tower = index;
            box.index = i;
            Vec2 half = area->size * 0.5f;
            box.rect = ScreenBox(toScreen * f->GetNode()->LocalToWorld(), area->offset - half, area->offset + half);
            box.tappable = gc->JudgeTap(f) == GameController::TapVerdict::ACCEPTED;
            box.playable = gc->IsPlayableFloor(f);
            layout.floors.push_back(box);
        }
    };
    addTower(gc->myTower.Get(), -1);
    for (size_t k = 0; k < gc->enemyTowers.size(); ++k) addTower(gc->enemyTowers[k].Get(), int(k));
    return layout;
}

CameraController::FramingNeed BattleFramingNeed(const GameController* gc, int index) {
    CameraController::FramingNeed need;
    need.bottom = -kGroundShown;
    if (!gc) return need;
    std::vector<const Tower*> framed;
    // Pair 0 is the hero's tower with enemy 0, and pair 1 is enemy 0 with enemy 1. An index equal
    // to the enemy count leaves just the last enemy tower, on the left side.
    if (index <= 0) framed.push_back(gc->myTower.Get());
    else if (size_t(index - 1) < gc->enemyTowers.size()) framed.push_back(gc->enemyTowers[size_t(index - 1)].Get());
    if (index >= 0 && size_t(index) < gc->enemyTowers.size()) framed.push_back(gc->enemyTowers[size_t(index)].Get());
    for (const Tower* t : framed) need.top = std::max(need.top, TowerTop(t));
    return need;
}

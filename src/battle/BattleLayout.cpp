/*
 * Capture turns the running scene into plain rectangles in screen pixels, and Faults then judges
 * that snapshot without touching the scene again. Capture reads the interface first, then uses the
 * main camera to project world texts, roofs, marks and floors. Tower sides are measured before the
 * texts, because each badge copies the sides of the tower it stands in. BattleFramingNeed is
 * separate from both: it works in world heights and tells the camera how much of a tower pair to
 * keep in view.
 */
#include "battle/BattleLayout.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeinfo>

#include "battle/BeatableHints.h"
#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/TapArea.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/TextMetrics.h"
#include "world/Enemy.h"
#include "world/Entity.h"
#include "world/Floor.h"
#include "world/Player.h"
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
    // An element flat in just one direction passes here; CollectInterface still drops it if its
    // visible rect has no area.
    if (e->size.x <= 0.f && e->size.y <= 0.f) return false;
    // A fully transparent fill still counts as drawn when the image has an outline, an icon or a
    // shadow.
    if (auto* image = dynamic_cast<const engine::UIImage*>(e))
        return image->color.a > 0.01f || image->outlineWidth > 0.f || !image->icon.empty() || image->shadowBlur > 0.f;
    if (auto* text = dynamic_cast<const engine::UIText*>(e)) return !text->text.empty() && text->color.a > 0.01f;
    // Containers draw nothing themselves; any other element kind is assumed to draw.
    return typeid(*e) != typeid(engine::UIElement) && typeid(*e) != typeid(engine::UICanvas);
}

// Drawn rects under `node`; an element that clips its children (a scroll list) hides what lies
// outside it.
void CollectInterface(engine::Node* node, BattleLayout& layout, Rect clip) {
    // An inactive node ends the walk for its whole subtree, so its children are not looked at even
    // if they are active themselves.
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    for (engine::UIElement* e : node->GetComponents<engine::UIElement>()) {
        // Skipped before the clip step below, so a disabled element neither shows nor clips its
        // children.
        if (!e->IsEnabled()) continue;
        Rect r = e->CanvasRect();
        if (Draws(e)) {
            Rect seen = BattleLayout::Intersect(r, clip);
            if (seen.w > 0.f && seen.h > 0.f) {
                layout.hud.push_back(seen);
                // The clipped rect is kept, and if several drawn elements sit on nodes of this
                // name the last one walked wins.
                if (node->Name() == "LevelBadge") layout.levelLabel = seen;
            }
        }
        // Done after the element's own rect is stored, so it is cut by its ancestors' clip and not
        // by its own. Intersecting with the old clip means nested clips can only narrow. `clip` is
        // a by-value parameter, so siblings of this node keep the parent's clip.
        if (e->clipChildren) clip = BattleLayout::Intersect(r, clip);
    }
    for (auto& child : node->Children()) CollectInterface(child.get(), layout, clip);
}

// World height of the tower's highest point, y up. A missing tower gives 0, which the max in
// BattleFramingNeed absorbs.
float TowerTop(const Tower* tower) {
    if (!tower || !tower->GetNode()) return 0.f;
    // The whole roof, its flag included, so it stays clear of the level badge above it.
    if (const engine::Node* roof = tower->roof.Get())
        if (const auto* sprite = roof->GetComponent<engine::SpriteRenderer>(); sprite && !sprite->shapes.empty()) {
            const Rect b = sprite->LocalBounds();
            // The sprite's upper edge is scaled from local to world units and added to the roof's
            // position: with the roof at y 10, bounds from -0.5 to 1.5 and scale 0.5, the top is
            // 10 + 1.5 * 0.5 = 10.75.
            return roof->Position().y + (b.y + b.h) * std::fabs(roof->LossyScale().y);
        }
    // Without a roof sprite to measure, the height is built from the floor layout. n floors have n
    // - 1 gaps: with height 2, distance 0.5 and base 0, three floors reach 2 * 2.5 + 2 = 7, plus
    // the 0.6 of roof.
    const Floor::Layout& L = Floor::DefaultLayout();
    int count = tower->FloorCount();
    float base = tower->GetNode()->Position().y;
    if (count <= 0) return base + kRoofShown;
    return base + float(count - 1) * (L.floorHeight + L.floorDistance) + L.floorHeight + kRoofShown;
}

}  // namespace

// Strict comparisons: rects that merely touch do not overlap, so x 0..10 and x 10..20 are apart.
bool BattleLayout::Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect BattleLayout::Intersect(const Rect& r, const Rect& clip) {
    const float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const float x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
    // The clamp keeps sizes from going negative: 0..10 against a clip of 20..30 gives x0 = 20, x1
    // = 10 and so width 0, not -10.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Edges are inclusive, so a rect that exactly fills `outer` is inside it.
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
        // Walking a nested canvas again would list its rects twice, and the second time without
        // the clips of the elements around it.
        if (parent && parent->GetComponentInParent<engine::UICanvas>()) continue;  // walked with its outer canvas
        // The starting clip is far larger than the screen, so in effect nothing is cut until an
        // element clips its children. Interface rects may therefore lie outside the view.
        CollectInterface(canvas->GetNode(), layout, {-1e6f, -1e6f, 2e6f, 2e6f});
    }

    engine::Camera* cam = engine::Camera::Main();
    // Without a camera nothing in the world can be projected; the caller gets the interface alone.
    if (!cam) return layout;
    const engine::Affine2 toScreen = cam->WorldToScreen();

    GameController* gc = GameController::Instance();
    // Towers by their place in the battle, with their sides on screen.
    struct TowerSpan {
        const Tower* tower;
        int index;
        float left, right;
    };
    std::vector<TowerSpan> spans;
    auto addSpan = [&](const Tower* tower, int index) {
        if (!tower) return;
        // The sides start inverted so that the first tap area sets both. A tower with no tap area
        // stays inverted and fails the left <= right test below, so it gets no span and its texts
        // are not treated as badges.
        TowerSpan span{tower, index, 1e9f, -1e9f};
        for (int i = 0; i < tower->FloorCount(); ++i) {
            const Floor* f = tower->GetFloor(i);
            const auto* area = f ? f->GetComponent<engine::TapArea>() : nullptr;
            if (!area) continue;
            Vec2 half = area->size * 0.5f;
            Rect r = ScreenBox(toScreen * f->GetNode()->LocalToWorld(), area->offset - half, area->offset + half);
            span.left = std::min(span.left, r.x);
            span.right = std::max(span.right, r.x + r.w);
        }
        if (span.left <= span.right) spans.push_back(span);
    };
    if (gc) {
        addSpan(gc->MyTower(), -1);
        for (size_t k = 0; k < gc->EnemyTowers().size(); ++k) addSpan(gc->EnemyTowers()[k].Get(), int(k));
    }

    for (engine::TextLabel* label : engine::Scene::Current().FindComponents<engine::TextLabel>()) {
        if (!label->IsActiveAndEnabled() || label->text.empty() || label->color.a <= 0.01f) continue;
        float w = FloorBadges::TextWidth(label->text, label->fontSize);
        float h = label->fontSize * TextMetrics::kLineHeight;
        // Share of the text's width lying left of the label's origin. For a width of 2, left
        // alignment spans 0..2, right -2..0 and centre -1..1.
        float px = label->alignment == engine::TextAlign::Left ? 0.f : label->alignment == engine::TextAlign::Right ? 1.f : 0.5f;
        Rect r = ScreenBox(toScreen * label->GetNode()->LocalToWorld(), {-px * w, -h / 2.f}, {(1.f - px) * w, h / 2.f});
        // Only texts wholly off screen are dropped. One that is partly visible keeps its full,
        // uncut rect, which is how Faults can tell that a badge is cut by the edge.
        if (!Overlap(r, view)) continue;
        Text t{label->text, r};
        // A badge: the strength, armour or shield label of an entity standing on a floor.
        const Entity* owner = label->GetNode()->GetComponentInParent<Entity>();
        const Floor* floor = owner ? owner->GetNode()->GetComponentInParent<Floor>() : nullptr;
        // Matched by the label object itself, not by its text, so any other label under an entity
        // stays a plain text.
        bool isBadge = owner && owner->strengthText.Get() == label;
        if (auto* hero = dynamic_cast<const Player*>(owner)) isBadge = isBadge || hero->armorText.Get() == label;
        if (auto* shield = dynamic_cast<const EnemyShield*>(owner)) isBadge = isBadge || shield->shieldText.Get() == label;
        if (isBadge && floor)
            for (const TowerSpan& span : spans)
                if (span.tower == floor->parentTower.Get()) {
                    t.badge = true;
                    // False for armour and shield badges, which keeps them out of the stacking
                    // check in Faults.
                    t.strength = owner->strengthText.Get() == label;
                    t.tower = span.index;
                    t.floor = span.tower->IndexOf(floor);
                    t.towerLeft = span.left;
                    t.towerRight = span.right;
                }
        layout.texts.push_back(t);
    }

    if (!gc) return layout;
    for (const TowerSpan& span : spans)
        if (const auto* roof = span.tower->roof.Get() ? span.tower->roof.Get()->GetComponent<engine::SpriteRenderer>() : nullptr;
            roof && roof->IsActiveAndEnabled()) {
            Rect b = roof->LocalBounds();
            Rect r = ScreenBox(toScreen * roof->GetNode()->LocalToWorld(), {b.x, b.y}, {b.x + b.w, b.y + b.h});
            if (Overlap(r, view)) layout.tops.push_back({span.index, r});
        }
    for (Entity* e : gc->EnemyTowerOccupants()) {
        const engine::SpriteRenderer* mark = BeatableHints::MarkOf(e);
        if (!mark || !mark->IsActiveAndEnabled() || mark->shapes.empty()) continue;
        const Rect b = mark->LocalBounds();
        Rect r = ScreenBox(toScreen * mark->GetNode()->LocalToWorld(), {b.x, b.y}, {b.x + b.w, b.y + b.h});
        if (!Overlap(r, view)) continue;
        const engine::TextLabel* label = e->strengthText.Get();
        // A mark is kept even when its label is missing or inactive, with badgeShown false, so
        // that Faults can report it as standing alone.
        layout.marks.push_back({label ? label->text : std::string(), r, label && label->IsActiveAndEnabled()});
    }
    // Measures floors as addSpan does but stores each one, with no test against the view: a
    // playable floor that is off screen has to reach Faults to be reported.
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
    addTower(gc->MyTower(), -1);
    for (size_t k = 0; k < gc->EnemyTowers().size(); ++k) addTower(gc->EnemyTowers()[k].Get(), int(k));
    return layout;
}

namespace {

// Rounded to whole pixels for reading only. Faults compares the unrounded rects, so two boxes
// reported as overlapping by a fraction of a pixel may look as if they just touch.
std::string RectText(const Rect& r) {
    std::ostringstream s;
    s << "[" << std::lround(r.x) << ", " << std::lround(r.y) << ", " << std::lround(r.w) << ", " << std::lround(r.h) << "]";
    return s.str();
}

std::string TowerName(int tower) { return tower < 0 ? std::string("my tower") : "enemy tower " + std::to_string(tower); }

}  // namespace

std::vector<std::string> BattleLayout::Faults(const BattleLayout& layout, Checks checks) {
    std::vector<std::string> out;
    const Rect view{0.f, 0.f, layout.view.x, layout.view.y};
    const auto& texts = layout.texts;
    auto name = [](const Text& t) { return "\"" + t.text + "\" " + RectText(t.rect); };
    // Runs whatever `checks` says and covers all captured texts, not just badges. Starting j after
    // i reports each pair once.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (Overlap(texts[i].rect, texts[j].rect))
                out.push_back("texts " + name(texts[i]) + " and " + name(texts[j]) + " overlap");
    if (checks.badges) {
        for (const Text& t : texts) {
            if (!t.badge) continue;
            if (!Inside(t.rect, view)) out.push_back("badge " + name(t) + " is cut by the screen's edge");
            // With tower sides at 100 and 200 and a slack of 2, a badge may span 98..202; one
            // starting at 97.5 is reported.
            if (t.rect.x < t.towerLeft - kTowerSlack || t.rect.x + t.rect.w > t.towerRight + kTowerSlack)
                out.push_back("badge " + name(t) + " reaches past the sides of " + TowerName(t.tower));
        }
        // A mark belongs to its number: whole on screen with it, or gone with it.
        for (const Mark& m : layout.marks) {
            const std::string mark = "the mark of \"" + m.badge + "\" " + RectText(m.rect);
            if (!m.badgeShown) out.push_back(mark + " stands alone: its badge is hidden");
            else if (!Inside(m.rect, view)) out.push_back(mark + " is cut by the screen's edge");
        }
        // Badges of one floor above one another share their centre line.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const Text& a = texts[i];
                const Text& b = texts[j];
                // Texts that are not badges drop out here too, since `strength` is set only
                // together with `badge`.
                if (!a.strength || !b.strength || a.tower != b.tower || a.floor != b.floor) continue;
                const bool sideBySide = a.rect.y < b.rect.y + b.rect.h && b.rect.y < a.rect.y + a.rect.h;
                // One above the other: they share at least half the narrower one's width.
                const float shared = std::min(a.rect.x + a.rect.w, b.rect.x + b.rect.w) - std::max(a.rect.x, b.rect.x);
                // `shared` is negative when the two columns are apart, which fails the test. For
                // widths 40 and 60 they must share at least 20 pixels.
                const bool sharedColumn = shared >= 0.5f * std::min(a.rect.w, b.rect.w);
                const float ca = a.rect.x + a.rect.w / 2.f, cb = b.rect.x + b.rect.w / 2.f;
                // Stacked: one just above the other (a pet flying higher is not).
                const float gap = std::max(b.rect.y - (a.rect.y + a.rect.h), a.rect.y - (b.rect.y + b.rect.h));
                // For heights 20 and 24 the gap may be up to 0.75 * 20 = 15 pixels. The gap is
                // negative when the rows overlap, but sideBySide already rules those pairs out.
                const bool stacked = gap <= kStackGap * std::min(a.rect.h, b.rect.h);
                if (!sideBySide && sharedColumn && stacked && std::fabs(ca - cb) > kColumnSlack)
                    out.push_back("stacked badges " + name(a) + " and " + name(b) + " are out of line");
            }
    }
    if (checks.floors)
        for (const auto& f : layout.floors) {
            if (!f.playable) continue;
            std::string floor = (f.tower < 0 ? std::string("my") : "enemy " + std::to_string(f.tower)) + " floor " +
                                std::to_string(f.index) + " " + RectText(f.rect);
            if (!Inside(f.rect, view)) out.push_back(floor + " is not wholly on screen");
            // One line per interface rect, so a single floor can yield several faults.
            for (const auto& h : layout.hud)
                if (Overlap(f.rect, h)) out.push_back(floor + " is under the interface " + RectText(h));
        }
    if (checks.tops && layout.levelLabel)
        for (const Top& top : layout.tops)
            if (Overlap(top.rect, *layout.levelLabel))
                out.push_back("the top of " + TowerName(top.tower) + " " + RectText(top.rect) + " is under the level label " +
                              RectText(*layout.levelLabel));
    return out;
}

// Index 0 frames the hero's tower with enemy 0, index 2 frames enemies 1 and 2. A negative index
// leaves the hero's tower alone, and an index equal to the number of enemy towers leaves the last
// enemy alone, or the hero's tower if there are none.
CameraController::FramingNeed BattleFramingNeed(const GameController* gc, int index) {
    CameraController::FramingNeed need;
    need.bottom = -kGroundShown;
    if (!gc) return need;
    std::vector<const Tower*> framed;
    if (index <= 0) framed.push_back(gc->MyTower());
    else if (size_t(index - 1) < gc->EnemyTowers().size()) framed.push_back(gc->EnemyTowers()[size_t(index - 1)].Get());
    if (index >= 0 && size_t(index) < gc->EnemyTowers().size()) framed.push_back(gc->EnemyTowers()[size_t(index)].Get());
    // Starts from the default top, so a missing or low tower can never lower it; the taller tower
    // of the pair decides.
    for (const Tower* t : framed) need.top = std::max(need.top, TowerTop(t));
    return need;
}

/*
 * Arranges a node's active child elements in a column, a row or a grid, then fits the group's own
 * element around them if asked. Apply gathers the children, walks them in child order and gives
 * Place the corner it wants for each one. The same walk adds up the content extent, which the last
 * step turns into a change of the element's size.
 */
#include "engine/ui/UILayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ui/UIElement.h"

namespace engine {

namespace {
// Puts a child's top-left corner `topLeft` pixels in from the parent rect's top-left corner.
void Place(UIElement* child, Vec2 topLeft) {
    child->SetAnchor({0.f, 0.f});
    Rect r = child->LocalRect();  // relative to the child's pivot
    // The position belongs to the pivot, so the corner's offset from it is taken off: a child with
    // r.x = -50 is placed at topLeft.x + 50.
    child->SetPosition({topLeft.x - r.x, topLeft.y - r.y});
}
}  // namespace

void UILayoutGroup::Apply() {
    auto* self = GetComponent<UIElement>();
    if (!self) return;
    std::vector<UIElement*> items;
    for (auto& c : GetNode()->Children()) {
        if (!c->ActiveSelf() || c->IsDestroying()) continue;
        if (auto* e = c->GetComponent<UIElement>()) items.push_back(e);
    }
    Rect own = self->LocalRect();
    const float innerW = std::fabs(own.w) - paddingLeft - paddingRight;
    float extentX = 0.f, extentY = 0.f;  // content extent, padding included
    if (axis == Axis::Grid) {
        // N columns have only N - 1 gaps, so one spacing is added to the width first: 320 inside
        // with cells of 100 and spacing 10 gives 330 / 110 = 3.
        int cols = columns > 0 ? columns : std::max(1, int(std::floor((innerW + spacing) / (cellSize.x + spacing))));
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->size = cellSize;
            int col = int(i) % cols, row = int(i) / cols;
            Place(items[i], {paddingLeft + float(col) * (cellSize.x + spacing), paddingTop + float(row) * (cellSize.y + spacing)});
        }
        // Rounds up, so a part-filled row counts: 7 items in 3 columns give (7 + 2) / 3 = 3.
        int rows = items.empty() ? 0 : int((items.size() + size_t(cols) - 1) / size_t(cols));
        extentY = paddingTop + paddingBottom + float(rows) * cellSize.y + float(std::max(rows - 1, 0)) * spacing;
        extentX = paddingLeft + paddingRight + float(std::min<int>(cols, int(items.size()))) * (cellSize.x + spacing) - spacing;
    } else {
        float at = axis == Axis::Vertical ? paddingTop : paddingLeft;
        for (UIElement* e : items) {
            Rect r = e->LocalRect();
            if (axis == Axis::Vertical) {
                Place(e, {paddingLeft, at});
                at += std::fabs(r.h) + spacing;
            } else {
                Place(e, {at, paddingTop});
                at += std::fabs(r.w) + spacing;
            }
        }
        // Each child left a spacing behind it; the last one is not part of the content.
        float end = at - (items.empty() ? 0.f : spacing);
        if (axis == Axis::Vertical) extentY = end + paddingBottom;
        else extentX = end + paddingRight;
    }
    // Below, the size changes by a difference, because with stretched anchors it is not the full
    // length.
    if (!fitContent) return;
    // Only the flow direction is fitted; the element's anchors stay as they are.
    if (axis != Axis::Horizontal) self->size.y += extentY - std::fabs(own.h);
    else self->size.x += extentX - std::fabs(own.w);
}

}  // namespace engine

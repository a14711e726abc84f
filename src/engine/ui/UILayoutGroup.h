#pragma once
// Places the active child elements of its node in a column, a row or a grid, top-left first,
// and (fitContent) sizes its own element to hold them: the content of a scroll list.
// UI::RefreshLayout applies every group; drawing does so each frame.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class UILayoutGroup : public Component {
public:
    enum class Axis { Vertical, Horizontal, Grid };
    Axis axis = Axis::Vertical;
    float spacing = 8.f;  // between children (both directions in a grid)
    float paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    Vec2 cellSize{100.f, 100.f};  // grid: every child gets this size
    int columns = 0;              // grid: 0 = as many as fit the width
    bool fitContent = true;       // grow or shrink the own element along the flow

    void SetPadding(float all) { paddingLeft = paddingTop = paddingRight = paddingBottom = all; }
    void Apply();
};

}  // namespace engine

/*
 * Draws a rounded progress bar from two nested faces, a track and a fill whose width follows a
 * value from 0 to 1; Build assembles it and SetValue resizes it.
 */
#include "battle/LoadingBar.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/ui/UIImage.h"
#include "presentation/UiStyle.h"

void LoadingBar::SetValue(float v) {
    value = std::clamp(v, 0.f, 1.f);
    if (auto* f = fill.Get()) {
        // A sliver stays visible at 0 so the empty bar still reads as a bar.
        float h = f->size.y;
        // The width never drops below the height, so the rounded ends keep their shape: in a
        // 300×30 bar the fill is 20 high and up to 290 wide, 0.5 gives 145, and 0.05 gives 20
        // instead of 14.5.
        f->size.x = std::max(h, width * value);
        f->GetNode()->SetActive(value > 0.f);
    }
}

LoadingBar* LoadingBar::Build(engine::Node* parent, float width, float height) {
    engine::Node* n = engine::Node::Create("LoadingBar", parent);
    auto* track = UiStyle::Face(n, {width, height}, engine::Color::Hex(0x2B2140), engine::Color::Hex(0x3A2F5E), height / 2.f);
    track->raycastTarget = false;
    engine::Node* fillNode = engine::Node::Create("Fill", n);
    const float inset = 5.f;
    auto* f = UiStyle::Face(fillNode, {width - 2 * inset, height - 2 * inset}, UiStyle::kGold, UiStyle::kGoldDark,
                            (height - 2 * inset) / 2.f);
    f->raycastTarget = false;
    f->shadowBlur = 0.f;
    f->outlineWidth = 0.f;
    // Anchor and pivot both sit at the left middle, so a change of width moves only the right end.
    f->anchorMin = f->anchorMax = {0.f, 0.5f};
    f->pivot = {0.f, 0.5f};
    f->SetPosition({inset, 0.f});
    auto* bar = n->AddComponent<LoadingBar>();
    bar->fill = f;
    bar->width = width - 2 * inset;
    // Must follow the two assignments above, since SetValue sizes the fill from them.
    bar->SetValue(0.f);
    return bar;
}

/*
 * Keeps a chosen index into a list of options, draws the face with its caption and arrow, and
 * builds the option list as a temporary node tree while it is open. Taps and keys end in SetValue,
 * Show or Hide; the nodes that Show creates call back into the dropdown through their buttons. The
 * open state is just whether list_ still refers to a node, so Show stores it and Hide clears it.
 * Options are copied into labels when the list opens, so later edits to them appear only after it
 * is reopened.
 */
#include "engine/ui/UIDropdown.h"
#include "engine/ui/UIName.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILayoutGroup.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIText.h"

namespace engine {

// Returns a reference, either into options or to a shared empty string when value_ has no matching
// option, so don't hold it across a change to options.
const std::string& UIDropdown::CaptionText() const {
    static const std::string none;
    return value_ >= 0 && value_ < int(options.size()) ? options[size_t(value_)] : none;
}

void UIDropdown::SetValueWithoutNotify(int index) {
    if (index < 0 || index >= int(options.size())) return;
    value_ = index;
}

void UIDropdown::SetValue(int index) {
    if (index < 0 || index >= int(options.size()) || index == value_) return;
    value_ = index;
    // Calls a copy, so the handler may replace onValueChanged while it is running.
    if (auto fn = onValueChanged) fn(value_);
}

void UIDropdown::OnUIPointerUp(Vec2, bool over) {
    if (!over || !interactable) return;
    UIEventSystem::SetSelectedObject(GetNode());
    if (IsExpanded()) Hide();
    else Show();
}

bool UIDropdown::OnUIKey(const KeyEvent& key) {
    if (!interactable || !key.down) return false;
    switch (key.key) {
        // Stepping past either end does nothing, because SetValue ignores the index (-1 from 0),
        // yet the key still counts as used.
        case Key::Up: SetValue(value_ - 1); return true;
        case Key::Down: SetValue(value_ + 1); return true;
        case Key::Enter:
        case Key::Space:
            if (IsExpanded()) Hide();
            else Show();
            return true;
        case Key::Escape:
            // A closed dropdown leaves Escape unused.
            if (!IsExpanded()) return false;
            Hide();
            return true;
        default: return false;
    }
}

std::vector<Node*> UIDropdown::ItemNodes() const {
    std::vector<Node*> out;
    Node* list = list_.Get();
    if (!list) return out;
    // This path must match the node names created in Show and by UIScrollView::Build.
    if (Node* content = list->Find("Panel/ScrollView/Viewport/Content"))
        for (auto& c : content->Children()) out.push_back(c.get());
    return out;
}

void UIDropdown::Hide() {
    if (Node* list = list_.Get()) Node::Destroy(list);
    list_ = nullptr;
}

void UIDropdown::Show() {
    Hide();
    UICanvas* canvas = Canvas();
    if (!canvas || options.empty() || !IsActiveAndEnabled()) return;
    Rect face = CanvasRect();
    // The list hangs under the canvas, not under this node, so its buttons hold a Ref and check it
    // before each use.
    Ref<UIDropdown> self(this);

    Node* list = Node::Create("DropdownList", canvas->GetNode());
    auto* veil = list->AddComponent<UIImage>();
    veil->Stretch();
    veil->cornerRadius = 0.f;
    // Fully transparent, but still a raycast target, so it catches presses outside the panel.
    veil->color = Color(0, 0, 0, 0.f);
    list->AddComponent<UIButton>()->onClick = [self] {
        if (auto* d = self.Get()) d->Hide();
    };

    const int visible = std::min<int>(int(options.size()), std::max(1, maxVisibleItems));
    const float pad = 6.f;
    Vec2 panelSize{face.w, float(visible) * itemHeight + 2.f * pad};
    // Opens below the face, or above it when the panel would cross the canvas bottom. With a
    // 332-pixel panel, a face at y 700 and 60 high gives 764 + 332 > 960, so y becomes 700 - 4 -
    // 332 = 364.
    float y = face.y + face.h + 4.f;
    if (y + panelSize.y > UICanvas::kReferenceHeight) y = std::max(0.f, face.y - 4.f - panelSize.y);
    Node* panelNode = Node::Create("Panel", list);
    auto* panel = panelNode->AddComponent<UIImage>();
    panel->SetAnchor({0.f, 0.f});
    panel->pivot = {0.f, 0.f};
    panel->size = panelSize;
    panel->SetPosition({face.x, y});
    panel->color = listColor;
    panel->cornerRadius = 14.f;
    panel->outlineWidth = 3.f;
    panel->shadowBlur = 10.f;

    auto* scroll = UIScrollView::Build(panelNode, {panelSize.x - 2.f * pad, panelSize.y - 2.f * pad});
    auto* layout = scroll->Content()->GetNode()->AddComponent<UILayoutGroup>();
    layout->spacing = 0.f;
    for (size_t i = 0; i < options.size(); ++i) {
        Node* item = Node::Create("Item", scroll->Content()->GetNode());
        auto* bg = item->AddComponent<UIImage>();
        bg->size = {panelSize.x - 2.f * pad, itemHeight};
        bg->cornerRadius = 10.f;
        bg->color = int(i) == value_ ? highlightColor : Color(1, 1, 1, 0.f);
        int index = int(i);
        item->AddComponent<UIButton>()->onClick = [self, index] {
            if (auto* d = self.Get()) {
                d->SetValue(index);
                d->Hide();
            }
        };
        item->AddComponent<UIName>(UIName::BUTTON, options[i]);  // tools press an item by its text
        Node* label = Node::Create("Label", item);
        auto* text = label->AddComponent<UIText>(options[i]);
        text->Stretch(10.f);
        text->fontSize = fontSize;
        text->color = textColor;
        text->alignment = TextAlign::Left;
        text->wrap = false;
    }
    // Layout runs first because the scroll range depends on the content's size. Index 4 of 9
    // options then scrolls to 4 / 8 = 0.5.
    UI::RefreshLayout();
    // Open with the current choice in view.
    if (int(options.size()) > visible) scroll->SetNormalizedPosition({0.f, float(value_) / float(options.size() - 1)});
    list_ = list;
}

void UIDropdown::DrawUI(RenderContext& ctx, const Affine2& toCanvas) {
    Rect r = LocalRect();
    Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    float w = std::fabs(r.w), h = std::fabs(r.h);
    Shape face = Shape::RoundedRect(c, {w, h}, std::min(16.f, h * 0.5f), interactable ? faceColor : Color(0.8f, 0.8f, 0.8f, 1));
    face.WithOutline(3.f);
    ctx.DrawShape(face, toCanvas);
    // Arrow at the right end.
    float ax = r.x + w - h * 0.5f;
    Shape arrow = Shape::Polygon({{ax - 11.f, c.y - 6.f}, {ax + 11.f, c.y - 6.f}, {ax, c.y + 8.f}},
                                 IsExpanded() ? highlightColor : textColor);
    ctx.DrawShape(arrow, toCanvas);
    const std::string& caption = CaptionText();
    if (caption.empty()) return;
    TextStyle style{textColor, Color(0, 0, 0, 0), 0.f, true};
    // A 300 by 60 face leaves 220 pixels, so text starting at 18 ends by 238, clear of the arrow's
    // left edge at 259.
    float room = w - h - 20.f;
    // At most 12 cuts of 10 % bring 30 down to about 8.5; a caption still too long is drawn at
    // that size.
    float size = fontSize;
    // Shrink a long caption to the room left of the arrow.
    for (int i = 0; i < 12 && ctx.MeasureText(caption, size, style).x > room; ++i) size *= 0.9f;
    ctx.DrawText(caption, size, style, toCanvas * Affine2::TRS({r.x + 18.f, c.y}, 0, {1, 1}), {0.f, 0.5f});
}

}  // namespace engine

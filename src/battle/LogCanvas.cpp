/*
 * Keeps a list of text labels, one per logged message, and stacks them by hand from the top down.
 * ShowLog and Clear change the list and then run Layout, which counts each label's wrapped rows,
 * sizes the scrolled content and moves the view. Without a renderer the row counts are estimates,
 * so LateUpdate lays out again once a renderer appears. Labels are held through Refs and checked
 * before use, so one whose node is gone is passed over.
 */
#include "battle/LogCanvas.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Prefabs.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIText.h"

using engine::Node;

namespace {
constexpr float kFont = 14.f;
constexpr float kLineSpacing = 1.25f;
constexpr float kPad = 6.f;
constexpr float kCanvasHeight = 960.f;

// 356 - 96 leaves 260 pixels for the panel, and the two pads leave 248 for text.
float LogWidth() { return LogCanvas::kRect.w - LogCanvas::kControlsWidth; }
float TextWidth() { return LogWidth() - 2.f * kPad; }

// Rows a line takes once wrapped. With a renderer the label's own wrapping says; without one
// (headless runs that draw nothing) a generous guess: a Japanese character counts twice.
int Rows(engine::UIText& t) {
    if (engine::Renderer* r = engine::Engine::Get().GetPlatform().GetRenderer()) {
        // The label stretches across its parent, so a width of -12 means the parent's width less
        // both pads. The height is only generous room for measuring; Layout sets the real one.
        t.size = {-2.f * kPad, 10000.f};
        return std::max<int>(1, int(t.Layout(*r).lines.size()));
    }
    // 248 / (14 × 0.66) is about 26.8 units: 26 Latin characters or 13 Japanese ones fit a row.
    const float perRow = std::max(1.f, TextWidth() / (kFont * 0.66f));
    int rows = 1;
    float run = 0.f;
    for (size_t i = 0; i < t.text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t.text[i]);
        if (c == '\n') {
            ++rows;
            run = 0.f;
            continue;
        }
        // UTF-8 continuation bytes are skipped, so a character counts once, at its lead byte. Lead
        // bytes from 0xE0 start three- and four-byte characters, which count double.
        if ((c & 0xC0) == 0x80) continue;
        run += c >= 0xE0 ? 2.f : 1.f;
        if (run > perRow) {
            ++rows;
            // The character that overflowed opens the new row, so its width carries over.
            run = c >= 0xE0 ? 2.f : 1.f;
        }
    }
    return rows;
}
}  // namespace

void LogCanvas::RegisterTemplates() {
    if (engine::Prefabs::Has(kLineTemplate)) return;
    engine::Prefabs::Register(kLineTemplate, [](Node* parent) {
        Node* n = Node::Create("LogLine", parent);
        auto* t = n->AddComponent<engine::UIText>();
        t->fontSize = kFont;
        // Equal to fontSize, so the text keeps the size that Layout's row height assumes.
        t->minFontSize = kFont;
        t->bold = false;
        t->alignment = engine::TextAlign::Left;
        t->verticalAlignment = engine::VerticalAlign::Top;
        t->outlineWidth = 0.f;
        t->color = engine::Color::Hex(0xFFF4D6);
        t->anchorMin = {0.f, 0.f};
        t->anchorMax = {1.f, 0.f};
        t->pivot = {0.f, 0.f};
        return n;
    });
}

void LogCanvas::ShowLog(const std::string& text) {
    Node* holder = logTextHolder.Get();
    if (!holder) return;
    Node* n = engine::Prefabs::Instantiate(logTextTemplate, holder);
    auto* t = n ? n->GetComponent<engine::UIText>() : nullptr;
    if (!t) return;
    t->SetText(text);
    lines.push_back(t);
    // A label already gone is still erased, so the loop ends. At the default limit, the 61st line
    // drops the first.
    while (lines.size() > maxLines) {
        if (auto* old = lines.front().Get()) Node::DestroyImmediate(old->GetNode());
        lines.erase(lines.begin());
    }
    Layout();
}

void LogCanvas::Clear() {
    for (auto& l : lines)
        if (auto* t = l.Get()) Node::DestroyImmediate(t->GetNode());
    lines.clear();
    // With no lines left, the content shrinks to the two pads, 12 pixels.
    Layout();
}

std::vector<std::string> LogCanvas::Lines() const {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (auto* t = l.Get()) out.push_back(t->text);
    return out;
}

std::vector<engine::Rect> LogCanvas::LineRects() const {
    std::vector<engine::Rect> out;
    for (auto& l : lines)
        if (auto* t = l.Get()) out.push_back(t->CanvasRect());
    return out;
}

void LogCanvas::LateUpdate() {
    if (!measured && !lines.empty() && engine::Engine::Get().GetPlatform().GetRenderer()) Layout();
}

void LogCanvas::Layout() {
    measured = engine::Engine::Get().GetPlatform().GetRenderer() != nullptr;
    // Oldest at the top of the scrolled content; the view then rests on the newest.
    float y = kPad;
    for (auto& l : lines) {
        engine::UIText* t = l.Get();
        if (!t) continue;
        // Two rows give 2 × 14 × 1.25 = 35 pixels.
        float h = float(Rows(*t)) * kFont * kLineSpacing;
        t->size = {-2.f * kPad, h};
        t->SetPosition({kPad, y});
        y += h;
    }
    if (Node* holder = logTextHolder.Get())
        if (auto* content = holder->GetComponent<engine::UIElement>()) content->size = {0.f, y + kPad};
    if (auto* s = scroll.Get()) {
        // Stopped first, so a scroll still in motion does not carry the view off the newest line.
        s->StopMovement();
        s->SetNormalizedPosition({0.f, 1.f});
    }
}

LogCanvas* LogCanvas::Build(Node* canvas) {
    RegisterTemplates();
    Node* panel = Node::Create("LogCanvas", canvas);
    auto* face = panel->AddComponent<engine::UIImage>();
    face->anchorMin = {0.f, 1.f};
    face->anchorMax = {0.f, 1.f};
    face->pivot = {0.f, 1.f};
    face->size = {LogWidth(), kRect.h};
    // The anchor is the canvas's bottom edge and y points down: 850 + 104 - 960 = -6 puts the
    // panel 6 pixels above it.
    face->SetPosition({kRect.x, kRect.y + kRect.h - kCanvasHeight});
    face->color = engine::Color(0.07f, 0.05f, 0.13f, 0.82f);
    face->cornerRadius = 12.f;
    face->raycastTarget = false;
    // The lines scroll inside the panel: a drag reads back, a new line brings the newest in view.
    engine::UIScrollView* sv = engine::UIScrollView::Build(panel, {LogWidth(), kRect.h}, "Lines");
    sv->Stretch();
    sv->inertia = false;
    auto* log = panel->AddComponent<LogCanvas>();
    log->scroll = sv;
    log->logTextHolder = sv->Content()->GetNode();
    panel->SetActive(false);
    return log;
}

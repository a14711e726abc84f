#include "battle/LogCanvas.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

using engine::Node;

namespace {
constexpr float kWidth = 500.f;
constexpr float kHeight = 180.f;
constexpr float kFont = 17.f;
constexpr float kPad = 8.f;

// Rough height of a line once wrapped (the log panel has room for about 52 characters a row).
float LineHeight(const std::string& text) {
    int rows = 1;
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++rows;
            run = 0;
            continue;
        }
        if ((c & 0xC0) != 0x80 && ++run > 52) {
            ++rows;
            run = 1;
        }
    }
    return float(rows) * kFont * 1.25f;
}
}  // namespace

void LogCanvas::RegisterTemplates() {
    if (engine::Prefabs::Has(kLineTemplate)) return;
    engine::Prefabs::Register(kLineTemplate, [](Node* parent) {
        Node* n = Node::Create("LogLine", parent);
        auto* t = n->AddComponent<engine::UIText>();
        t->fontSize = kFont;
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
    while (lines.size() > maxLines) {
        if (auto* old = lines.front().Get()) Node::Destroy(old->GetNode());
        lines.erase(lines.begin());
    }
    Layout();
}

void LogCanvas::Clear() {
    for (auto& l : lines)
        if (auto* t = l.Get()) Node::Destroy(t->GetNode());
    lines.clear();
}

std::vector<std::string> LogCanvas::Lines() const {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (auto* t = l.Get()) out.push_back(t->text);
    return out;
}

void LogCanvas::Layout() {
    // Newest at the bottom; lines that would rise above the panel are hidden.
    float bottom = kHeight - kPad;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        engine::UIText* t = it->Get();
        if (!t) continue;
        float h = LineHeight(t->text);
        bottom -= h;
        t->size = {-2 * kPad, h};
        t->SetPosition({kPad, bottom});
        t->GetNode()->SetActive(bottom >= 0.f);
    }
}

LogCanvas* LogCanvas::Build(Node* canvas) {
    RegisterTemplates();
    Node* panel = Node::Create("LogCanvas", canvas);
    auto* face = panel->AddComponent<engine::UIImage>();
    face->anchorMin = {0.5f, 1.f};
    face->anchorMax = {0.5f, 1.f};
    face->pivot = {0.5f, 1.f};
    face->size = {kWidth, kHeight};
    face->SetPosition({0.f, -6.f});
    face->color = engine::Color(0.07f, 0.05f, 0.13f, 0.78f);
    face->cornerRadius = 14.f;
    face->raycastTarget = false;  // taps reach the floors behind it
    Node* holder = Node::Create("Lines", panel);
    auto* holderRect = holder->AddComponent<engine::UIElement>();
    holderRect->Stretch();
    auto* log = panel->AddComponent<LogCanvas>();
    log->logTextHolder = holder;
    panel->SetActive(false);
    return log;
}

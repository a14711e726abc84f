/*
 * Edits a line of UTF-8 text at a byte caret and draws it together with the input method's pending
 * composition. Focus starts in OnSelect and ends in OnDeselect; typed text, composition and keys
 * are refused while focused_ is false. Text enters through SetText or Insert, which both filter it
 * with CodePoints and keep to characterLimit, and edits are reported by Changed. caret_ must lie
 * on a code point boundary, because insert, erase and substr cut the string there.
 */
#include "engine/ui/UIInputField.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Valid code points of `in`, control characters left out.
std::vector<std::string> CodePoints(const std::string& in) {
    std::vector<std::string> out;
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        // The lead byte gives the length, and 0 marks a byte that can't start a sequence. A broken
        // sequence is skipped byte by byte: in E2 82 41 the third byte is no continuation, so E2
        // and then 82 are dropped and 41 is kept.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = n > 0 && i + n <= in.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            ++i;
            continue;
        }
        if (!(n == 1 && (c < 0x20 || c == 0x7F))) out.emplace_back(in.substr(i, n));
        i += n;
    }
    return out;
}

size_t CountCodePoints(const std::string& s) { return CodePoints(s).size(); }

// In the bytes 61 C3 A9, going back from 3 passes the continuation byte A9 and stops at 1.
size_t PrevBoundary(const std::string& s, size_t at) {
    if (at == 0) return 0;
    size_t i = at - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

size_t NextBoundary(const std::string& s, size_t at) {
    if (at >= s.size()) return s.size();
    size_t i = at + 1;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

}  // namespace

bool UIInputField::IsFocused() const { return focused_; }

void UIInputField::SetText(const std::string& text) {
    std::string clean;
    size_t count = 0;
    for (const std::string& cp : CodePoints(text)) {
        // The limit counts code points, not bytes; 0 or less means no limit.
        if (characterLimit > 0 && count >= size_t(characterLimit)) break;
        clean += cp;
        ++count;
    }
    if (clean == text_) return;
    text_ = std::move(clean);
    // The caret keeps its byte offset, which may lie past the new text or inside a character:
    // offset 2 in 61 C3 A9 falls on A9, so it steps back to 1.
    caret_ = std::min(caret_, text_.size());
    while (caret_ > 0 && caret_ < text_.size() && (static_cast<unsigned char>(text_[caret_]) & 0xC0) == 0x80) --caret_;
    Changed();
}

void UIInputField::Changed() {
    if (auto fn = onValueChanged) fn(text_);
}

void UIInputField::Insert(const std::string& utf8) {
    std::string add;
    size_t count = CountCodePoints(text_);
    for (const std::string& cp : CodePoints(utf8)) {
        // Only the part that still fits goes in: with a limit of 5 and 4 characters in place,
        // inserting "xyz" adds just the x.
        if (characterLimit > 0 && count >= size_t(characterLimit)) break;
        add += cp;
        ++count;
    }
    if (add.empty()) return;
    text_.insert(caret_, add);
    caret_ += add.size();
    Changed();
}

void UIInputField::Select() { UIEventSystem::SetSelectedObject(GetNode()); }

void UIInputField::Deselect() {
    // SelectedObject is null while the node is inactive, so the second branch is what ends the
    // edit of a field whose node was switched off.
    if (UIEventSystem::SelectedObject() == GetNode()) UIEventSystem::SetSelectedObject(nullptr);
    else if (focused_) OnDeselect();
}

void UIInputField::OnUIPointerUp(Vec2, bool over) {
    if (over && interactable) Select();
}

void UIInputField::OnSelect() {
    if (!interactable) return;
    focused_ = true;
    caret_ = text_.size();
    Rect r = CanvasRect();
    Input::SetTextInputWanted(true, r);
}

void UIInputField::OnDeselect() {
    if (!focused_) return;
    // Cleared before onEndEdit runs, so a Deselect from that handler finds nothing left to end.
    focused_ = false;
    composition_.clear();
    Input::SetTextInputWanted(false);
    if (auto fn = onEndEdit) fn(text_);
}

void UIInputField::OnDisable() { Deselect(); }

bool UIInputField::OnUIText(const std::string& utf8) {
    if (!focused_) return false;
    // The final text takes the place of the pending composition, which was never part of text_.
    composition_.clear();
    Insert(utf8);
    return true;
}

bool UIInputField::OnUIComposition(const std::string& utf8, int) {
    if (!focused_) return false;
    composition_.clear();
    for (const std::string& cp : CodePoints(utf8)) composition_ += cp;
    return true;
}

bool UIInputField::OnUIKey(const KeyEvent& key) {
    if (!focused_ || !key.down) return false;
    // While an input method composes, its own keys belong to it.
    if (!composition_.empty()) return true;
    switch (key.key) {
        case Key::Backspace:
            if (caret_ > 0) {
                size_t from = PrevBoundary(text_, caret_);
                text_.erase(from, caret_ - from);
                // The caret moves before Changed, so a handler that calls SetText starts from a
                // valid position.
                caret_ = from;
                Changed();
            }
            return true;
        case Key::Delete:
            if (caret_ < text_.size()) {
                text_.erase(caret_, NextBoundary(text_, caret_) - caret_);
                Changed();
            }
            return true;
        case Key::Left: caret_ = PrevBoundary(text_, caret_); return true;
        case Key::Right: caret_ = NextBoundary(text_, caret_); return true;
        case Key::Home: caret_ = 0; return true;
        case Key::End: caret_ = text_.size(); return true;
        case Key::Enter:
        case Key::Escape: Deselect(); return true;
        default:
            // Printable keys arrive as text; nothing else may leak to the game while typing.
            return true;
    }
}

void UIInputField::DrawUI(RenderContext& ctx, const Affine2& toCanvas) {
    Rect r = LocalRect();
    float w = std::fabs(r.w), h = std::fabs(r.h);
    Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    Shape box = Shape::RoundedRect(c, {w, h}, std::min(14.f, h * 0.5f), interactable ? backgroundColor : Color(0.85f, 0.85f, 0.85f, 1));
    box.WithOutline(focused_ ? 4.f : 3.f, focused_ ? Color::Hex(0xF6C445) : Color::Hex(0x2B2140));
    ctx.DrawShape(box, toCanvas);

    const float pad = 14.f;
    const float room = w - 2.f * pad;
    TextStyle style{textColor, Color(0, 0, 0, 0), 0.f, false};
    std::string before = text_.substr(0, caret_), after = text_.substr(caret_);
    float wBefore = ctx.MeasureText(before, fontSize, style).x;
    float wComp = composition_.empty() ? 0.f : ctx.MeasureText(composition_, fontSize, style).x;
    // Scroll so the caret stays inside the box.
    float shift = std::max(0.f, wBefore + wComp - room);
    // In a 300-wide box room is 272. With 300 pixels of text before the caret, shift is 28 and the
    // caret lands 14 - 28 + 300 = 286 from the left edge, right where the padding starts.
    float x0 = r.x + pad - shift;

    // The clip rect is in screen space, so the corners go through ctx.view as well, and min and
    // fabs put them in order. It stays pushed until PopClipRect at the end; a return added in
    // between would leave it active.
    Vec2 a = (ctx.view * toCanvas).Apply({r.x + pad * 0.5f, r.y}), b = (ctx.view * toCanvas).Apply({r.x + w - pad * 0.5f, r.y + h});
    ctx.list.PushClipRect({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
    if (text_.empty() && composition_.empty() && !placeholder.empty()) {
        TextStyle ph = style;
        ph.color = placeholderColor;
        ctx.DrawText(placeholder, fontSize, ph, toCanvas * Affine2::TRS({r.x + pad, c.y}, 0, {1, 1}), {0.f, 0.5f});
    } else {
        // The three runs are drawn end to end, with the composition at the caret, where OnUIText
        // will insert the final text.
        if (!before.empty()) ctx.DrawText(before, fontSize, style, toCanvas * Affine2::TRS({x0, c.y}, 0, {1, 1}), {0.f, 0.5f});
        if (!composition_.empty()) {
            ctx.DrawText(composition_, fontSize, style, toCanvas * Affine2::TRS({x0 + wBefore, c.y}, 0, {1, 1}), {0.f, 0.5f});
            ctx.DrawShape(Shape::Rect({x0 + wBefore + wComp * 0.5f, c.y + fontSize * 0.55f}, {wComp, 2.f}, textColor), toCanvas);
        }
        if (!after.empty())
            ctx.DrawText(after, fontSize, style, toCanvas * Affine2::TRS({x0 + wBefore + wComp, c.y}, 0, {1, 1}), {0.f, 0.5f});
    }
    // Caret, blinking twice a second in real time.
    if (focused_ && std::fmod(Time::unscaledTime, 1.0) < 0.5) {
        float cx = x0 + wBefore + wComp;
        ctx.DrawShape(Shape::Rect({cx + 1.f, c.y}, {2.5f, fontSize * 1.1f}, textColor), toCanvas);
    }
    ctx.list.PopClipRect();
}

}  // namespace engine

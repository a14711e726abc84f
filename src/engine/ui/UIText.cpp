/*
 * Breaks a string into lines for its rect, picks a font size and draws the result. DrawUI asks
 * Layout for the lines each time; Layout returns the stored Fit while its key of inputs is
 * unchanged and rebuilds it otherwise. A rebuild splits the text into units, fills lines greedily
 * at the starting size and, while the result overflows and shrinking is on, repeats the whole pass
 * at a smaller size.
 */
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>

#include "engine/render/FontLibrary.h"
#include "engine/render/LineBreaks.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

using LineBreaks::Unit;

// Reads the byte count from a UTF-8 lead byte: 0xE3 gives 3. A stray continuation byte counts as
// 1, so a loop over the text still advances.
size_t CodepointLength(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

std::string RightTrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

const UIText::Fit& UIText::Layout(Renderer& renderer) {
    engine::Rect r = LocalRect();
    // A new field that affects measuring or breaking must join this key, or stale lines are
    // returned. Colours are left out: DrawUI reads them fresh.
    std::string key = text + '\x1f' + std::to_string(fontSize) + "/" + std::to_string(minFontSize) + "/" +
                      std::to_string(r.w) + "x" + std::to_string(r.h) + (bold ? "b" : "r") + std::to_string(outlineWidth) +
                      (wrap ? "w" : "") + (shrinkToFit ? "s" : "") + std::to_string(lineSpacing);
    if (key == fitKey_) return fit_;
    fitKey_ = key;
    fit_ = {};
    if (text.empty()) {
        fit_.fits = true;
        return fit_;
    }

    TextStyle style{color, outlineColor, outlineWidth, bold};
    const std::vector<Unit> units = LineBreaks::Split(text);
    const float width = std::fabs(r.w), height = std::fabs(r.h);

    auto layoutAt = [&](int px, Fit& out) {
        auto measure = [&](const std::string& s) { return renderer.MeasureText(s, px, style).x; };
        out.lines.clear();
        bool splitWord = false;  // a word wider than the box had to be cut
        std::string line;
        auto flush = [&] {
            out.lines.push_back(RightTrim(line));
            line.clear();
        };
        for (const Unit& u : units) {
            if (u.kind == Unit::Break) {
                flush();
                continue;
            }
            if (u.kind == Unit::Space) {
                // Spaces at the start of a line are dropped, so a wrapped line begins with its
                // word.
                if (!line.empty()) line += u.text;
                continue;
            }
            std::string candidate = line + u.text;
            // Trailing spaces do not count towards the width, and the half pixel absorbs rounding
            // in the measurements.
            if (!wrap || measure(RightTrim(candidate)) <= width + 0.5f) {
                line = std::move(candidate);
                continue;
            }
            if (!RightTrim(line).empty()) flush();
            line.clear();
            if (measure(u.text) <= width + 0.5f) {
                line = u.text;
                continue;
            }
            // A word wider than the box: break it between characters (shrinking comes first).
            splitWord = true;
            for (size_t i = 0; i < u.text.size();) {
                size_t n = std::min(CodepointLength(static_cast<unsigned char>(u.text[i])), u.text.size() - i);
                std::string next = line + u.text.substr(i, n);
                // A line takes at least one character even in a narrower box, and a character that
                // may not start a line stays on this one past the width.
                if (!line.empty() && measure(next) > width + 0.5f &&
                    !LineBreaks::NeverStartsLine(std::string_view(u.text).substr(i, n))) {
                    flush();
                    next = u.text.substr(i, n);
                }
                line = std::move(next);
                i += n;
            }
        }
        // A final break adds no empty last line, but text that has produced no line yet gets one.
        if (!RightTrim(line).empty() || out.lines.empty()) flush();
        float widest = 0, tallest = 0;
        for (const std::string& l : out.lines) {
            // An empty line is measured with sample letters so that it still has a height.
            Vec2 m = renderer.MeasureText(l.empty() ? std::string("Ag") : l, px, style);
            widest = std::max(widest, m.x);
            tallest = std::max(tallest, m.y);
        }
        out.fontSize = float(px);
        out.lineHeight = tallest * lineSpacing;
        // A cut word counts as not fitting even when the lines are within bounds, so smaller sizes
        // are tried before the cut is accepted. Three lines of 40 need 120 and fit a height of
        // 120.
        out.fits = !splitWord && widest <= width + 0.5f && out.lineHeight * float(out.lines.size()) <= height + 0.5f;
    };

    int px = Renderer::QuantizeFontSize(fontSize);
    // With fontSize below minFontSize the floor drops to the starting size, so text is never
    // enlarged.
    const int minPx = std::min(px, Renderer::QuantizeFontSize(minFontSize));
    layoutAt(px, fit_);
    while (shrinkToFit && !fit_.fits && px > minPx) {
        // Passes over sizes that quantize back to px or above, since they would not shrink the
        // text.
        int next = px - 1;
        while (next > minPx && Renderer::QuantizeFontSize(float(next)) >= px) --next;
        px = Renderer::QuantizeFontSize(float(next));
        layoutAt(px, fit_);
    }
    return fit_;
}

void UIText::DrawUI(RenderContext& ctx, const Affine2& toCanvas) {
    if (!ctx.renderer || text.empty() || color.a <= 0.f) return;
    const Fit& fit = Layout(*ctx.renderer);
    if (fit.lines.empty()) return;
    engine::Rect r = LocalRect();
    float total = fit.lineHeight * float(fit.lines.size());
    // Overflowing middle-aligned text spills equally at both ends: 120 in a height of 100 starts
    // 10 before the rect.
    float y = verticalAlignment == VerticalAlign::Top      ? r.y
              : verticalAlignment == VerticalAlign::Bottom ? r.y + r.h - total
                                                           : r.y + (r.h - total) * 0.5f;
    float x = alignment == TextAlign::Left ? r.x : alignment == TextAlign::Right ? r.x + r.w : r.x + r.w * 0.5f;
    float pivotX = alignment == TextAlign::Left ? 0.f : alignment == TextAlign::Right ? 1.f : 0.5f;
    TextStyle style{color, outlineColor, outlineWidth, bold};
    for (const std::string& line : fit.lines) {
        if (!line.empty()) {
            // Puts half of the extra spacing above the text: a lineHeight of 60 at spacing 1.5
            // holds 40 of text, so it starts 10 lower. The 0.01 floor prevents division by zero.
            float lineTop = y + (fit.lineHeight - fit.lineHeight / std::max(lineSpacing, 0.01f)) * 0.5f;
            ctx.DrawText(line, fit.fontSize, style, toCanvas * Affine2::TRS({x, lineTop}, 0, {1, 1}), {pivotX, 0.f});
        }
        y += fit.lineHeight;
    }
}

}  // namespace engine

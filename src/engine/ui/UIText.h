#pragma once
// Interface text that stays inside its rect: it wraps (between words, and between any two
// Japanese characters) and, when it still does not fit, shrinks down to minFontSize.

#include <string>
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/ui/UIElement.h"

namespace engine {

class Renderer;

enum class VerticalAlign { Top, Middle, Bottom };

class UIText : public UIElement {
public:
    UIText() = default;
    explicit UIText(std::string text_) : text(std::move(text_)) {}

    std::string text;
    float fontSize = 32.f;     // reference pixels
    float minFontSize = 12.f;  // shrinking stops here (the text may then overflow)
    Color color = Color(1, 1, 1, 1);
    Color outlineColor = Color::Hex(0x2B2140);
    float outlineWidth = 0.f;  // pixels
    bool bold = true;
    bool wrap = true;
    bool shrinkToFit = true;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    TextAlign alignment = TextAlign::Center;
    VerticalAlign verticalAlignment = VerticalAlign::Middle;

    void SetText(std::string value) { text = std::move(value); }

    struct Fit {
        float fontSize = 0;
        std::vector<std::string> lines;
        float lineHeight = 0;
        bool fits = false;  // false: even minFontSize overflows
    };
    // The layout for the current text and rect (cached until either changes).
    const Fit& Layout(Renderer& renderer);

    void DrawUI(RenderContext& ctx, const Affine2& toCanvas) override;

private:
    Fit fit_;
    std::string fitKey_;
};

}  // namespace engine

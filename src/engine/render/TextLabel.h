#pragma once
// World-space text: one line drawn at its node, e.g. the strength number over a head.
// The default look is the game's number style: bold white with a dark outline.

#include <string>

#include "engine/render/Drawable.h"

namespace engine {

class TextLabel : public Drawable {
public:
    TextLabel() = default;
    explicit TextLabel(std::string text_) : text(std::move(text_)) {}

    void Draw(RenderContext& ctx) override;
    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }

    std::string text;
    float fontSize = 0.45f;  // world units
    Color color = Color(1, 1, 1, 1);
    Color outlineColor = Color::Hex(0x2B2140);
    float outlineWidth = 2.f;  // pixels
    bool bold = true;
    TextAlign alignment = TextAlign::Center;  // the node sits at the left end, centre or right end
};

}  // namespace engine

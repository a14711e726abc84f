/*
 * Assembles interface elements from engine nodes and components, in layers: Face styles an image,
 * Panel and Button put a Face on a new node, and PhraseButton adds a position, a translated label
 * and a UIName to a Button. Each builder returns the node or component it made, so callers can
 * adjust it afterwards. No state is kept between calls.
 */
#include "presentation/UiStyle.h"

#include <cmath>
#include <vector>

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace UiStyle {

// Adds the image to the node it is given instead of creating a child, so the caller decides where
// the node hangs.
engine::UIImage* Face(engine::Node* node, engine::Vec2 size, engine::Color top, engine::Color bottom, float radius) {
    auto* face = node->AddComponent<engine::UIImage>();
    face->size = size;
    face->cornerRadius = radius;
    face->color = top;
    face->gradientBottom = bottom;
    face->outlineWidth = 3.f;
    face->shadowBlur = 8.f;
    return face;
}

engine::Node* Panel(engine::Node* parent, const char* name, engine::Vec2 size, float radius) {
    engine::Node* panel = engine::Node::Create(name, parent);
    engine::UIImage* face = Face(panel, size, kPanel, kPanelDark, radius);
    // Overrides the 3 and 8 that Face has just set, so these lines must follow the call.
    face->outlineWidth = 4.f;
    face->shadowBlur = 18.f;
    return panel;
}

engine::UIImage* Dim(engine::Node* node, engine::Color color) {
    auto* dim = node->AddComponent<engine::UIImage>();
    dim->Stretch();
    dim->cornerRadius = 0.f;
    dim->color = color;
    return dim;
}

engine::UIText* Label(engine::Node* parent, const char* name, const std::string& text, engine::Vec2 size, float fontSize) {
    engine::Node* n = engine::Node::Create(name, parent);
    auto* t = n->AddComponent<engine::UIText>(text);
    t->size = size;
    t->fontSize = fontSize;
    t->outlineWidth = 2.5f;
    return t;
}

engine::UIText* PhraseLabel(engine::Node* parent, const char* name, const std::string& phraseKey, engine::Vec2 size,
                            float fontSize) {
    // The text starts empty because the LocalizedText added next to it supplies the words from the
    // key.
    engine::UIText* t = Label(parent, name, "", size, fontSize);
    t->GetNode()->AddComponent<engine::LocalizedText>(phraseKey);
    return t;
}

engine::Node* Button(engine::Node* parent, const char* name, engine::Vec2 size, engine::Color top, engine::Color bottom,
                     std::function<void()> onClick) {
    engine::Node* n = engine::Node::Create(name, parent);
    // A radius of half the height rounds the ends into semicircles: a 190 x 80 button gets 40.
    Face(n, size, top, bottom, size.y / 2.f);
    n->AddComponent<engine::UIButton>()->onClick = std::move(onClick);
    return n;
}

engine::Node* PhraseButton(engine::Node* parent, const char* name, engine::Vec2 at, engine::Vec2 size, engine::Color top,
                           engine::Color bottom, const std::string& phraseKey, engine::Vec2 labelSize, float fontSize,
                           std::function<void()> onClick) {
    engine::Node* n = Button(parent, name, size, top, bottom, std::move(onClick));
    // Button takes no position, so it is set on the image that Face added to the node.
    n->GetComponent<engine::UIImage>()->SetPosition(at);
    PhraseLabel(n, "Label", phraseKey, labelSize, fontSize);
    n->AddComponent<engine::UIName>(engine::UIName::BUTTON, phraseKey);
    return n;
}

engine::UIImage* FiveStars(engine::Node* parent, float y) {
    engine::Node* stars = engine::Node::Create("Stars", parent);
    auto* image = stars->AddComponent<engine::UIImage>();
    image->size = {300.f, 60.f};
    // The image is only a transparent carrier for the star shapes, with no outline and no part in
    // presses.
    image->color = engine::Color(0, 0, 0, 0);
    image->outlineWidth = 0.f;
    image->raycastTarget = false;
    image->SetPosition({0.f, y});
    for (int i = 0; i < 5; ++i) {
        std::vector<engine::Vec2> points;
        // Centres fall at -120, -60, 0, 60 and 120. With an outer radius of 24 the row reaches 144
        // to each side, inside the 150 of half the width.
        float cx = -120.f + 60.f * float(i);
        // Ten corners, 36 degrees apart, alternate between the tips at 24 and the notches at 10.
        // The start at -90 degrees puts the first tip at (cx, -24), which is upwards because y
        // grows downwards here; k = 5 gives the bottom notch at (cx, 10).
        for (int k = 0; k < 10; ++k) {
            float a = -1.5707963f + float(k) * 0.6283185f;
            float r = k % 2 == 0 ? 24.f : 10.f;
            points.push_back({cx + r * std::cos(a), r * std::sin(a)});
        }
        image->icon.push_back(engine::Shape::Polygon(points, kGold).WithOutline(3.f));
    }
    return image;
}

}  // namespace UiStyle

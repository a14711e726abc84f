/*
 * Puts together two node trees of one shape: a hidden "Chatbox" node holding the paper and the
 * Chatbox, and a "Text" child holding a label and the TextInputEffect that writes to it. The
 * Chatbox gets the typewriter, so a line travels from Chatbox to typewriter to label. The world
 * paper is resized by WorldBubble at each draw, while the interface paper keeps the size given
 * here.
 */
#include "meta/SpeechBubble.h"

#include "engine/Node.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "meta/Chatbox.h"
#include "meta/TextInputEffect.h"
#include "meta/WorldBubble.h"

using engine::Color;
using engine::Node;
using engine::Shape;

namespace SpeechBubble {

namespace {
const Color kInk = Color::Hex(0x2B2140);
const Color kPaper = Color::Hex(0xFFFDF5);
}  // namespace

Chatbox* BuildWorld(Node* parent, engine::Vec3 at, float width) {
    Node* bubble = Node::Create("Chatbox", parent);
    bubble->SetLocalPosition(at);
    auto* paper = bubble->AddComponent<WorldBubble>();
    paper->sortingLayer = engine::SortingLayer::Foreground;
    paper->minWidth = width;
    auto* chat = bubble->AddComponent<Chatbox>();
    Node* textNode = Node::Create("Text", bubble);
    // Only a starting place: WorldBubble::Draw centres the label on the paper again once the line
    // is measured.
    textNode->SetLocalPosition({width * 0.5f, 0.f, 0.f});
    auto* label = textNode->AddComponent<engine::TextLabel>();
    label->fontSize = paper->fontSize;
    label->color = kInk;
    label->outlineWidth = 0.f;
    label->sortingLayer = engine::SortingLayer::Foreground;
    label->sortingOrder = 1;
    auto* typer = textNode->AddComponent<TextInputEffect>();
    typer->textType = TextType::TEXT_WORLD;
    chat->text = typer;
    // WorldBubble needs both links: it measures the typewriter's target with the label's style,
    // and without a label the paper stays at minWidth.
    paper->label = label;
    paper->typer = typer;
    bubble->SetActive(false);
    return chat;
}

Chatbox* BuildUI(Node* parent, engine::Vec2 at, engine::Vec2 size, float fontSize) {
    Node* bubble = Node::Create("Chatbox", parent);
    auto* image = bubble->AddComponent<engine::UIImage>();
    image->size = size;
    image->SetPosition(at);
    image->cornerRadius = size.y * 0.33f;
    image->color = kPaper;
    image->outlineWidth = 3.f;
    image->raycastTarget = false;
    // The tail points down towards the speaker (icon space: pixels from the centre, y down).
    float y = size.y * 0.5f - 4.f;
    Shape tail = Shape::Polygon({{-30.f, y}, {10.f, y}, {-22.f, y + 38.f}}, kPaper);
    tail.WithOutline(3.f, kInk);
    // The second polygon has no outline, so it hides the seam where the tail meets the paper. At a
    // height of 110, y is 51 and the tip lies at 89, 34 past the paper's edge at 55.
    image->icon = {tail, Shape::Polygon({{-28.f, y - 6.f}, {8.f, y - 6.f}, {-21.f, y + 18.f}}, kPaper)};
    auto* chat = bubble->AddComponent<Chatbox>();
    Node* textNode = Node::Create("Text", bubble);
    auto* label = textNode->AddComponent<engine::UIText>();
    label->size = {size.x - 30.f, size.y - 14.f};
    label->fontSize = fontSize;
    label->color = kInk;
    label->outlineWidth = 0.f;
    auto* typer = textNode->AddComponent<TextInputEffect>();
    typer->textType = TextType::TEXT_UI;
    chat->text = typer;
    bubble->SetActive(false);
    return chat;
}

}  // namespace SpeechBubble

#include "meta/SpeechBubble.h"

#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "meta/Chatbox.h"
#include "meta/TextInputEffect.h"

using engine::Color;
using engine::Node;
using engine::Shape;

namespace SpeechBubble {

namespace {
const Color kInk = Color::Hex(0x2B2140);
const Color kPaper = Color::Hex(0xFFFDF5);
}  // namespace

Chatbox* BuildWorld(Node* parent, engine::Vec3 at, float width) {
    const float h = 0.36f, w = width;
    Node* bubble = Node::Create("Chatbox", parent);
    bubble->SetLocalPosition(at);
    Shape body = Shape::RoundedRect({0.f, 0.f}, {w, h}, h * 0.4f, kPaper);
    body.WithOutline(2.f, kInk);
    float tx = -w * 0.5f + 0.22f;
    Shape tail = Shape::Polygon({{tx, -h * 0.45f}, {tx + 0.14f, -h * 0.45f}, {tx - 0.04f, -h * 0.85f}}, kPaper);
    tail.WithOutline(2.f, kInk);
    Shape patch = Shape::Polygon({{tx - 0.01f, -h * 0.38f}, {tx + 0.15f, -h * 0.38f}, {tx, -h * 0.6f}}, kPaper);
    auto* sprite = bubble->AddComponent<engine::SpriteRenderer>(std::vector<Shape>{tail, body, patch});
    sprite->sortingLayer = engine::SortingLayer::Foreground;
    auto* chat = bubble->AddComponent<Chatbox>();
    Node* textNode = Node::Create("Text", bubble);
    auto* label = textNode->AddComponent<engine::TextLabel>();
    label->fontSize = 0.15f;
    label->color = kInk;
    label->outlineWidth = 0.f;
    label->sortingLayer = engine::SortingLayer::Foreground;
    label->sortingOrder = 1;
    auto* typer = textNode->AddComponent<TextInputEffect>();
    typer->textType = TextType::TEXT_WORLD;
    chat->text = typer;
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

#include "battle/Hud.h"

#include <string>

#include "battle/GameController.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "level/LevelController.h"
#include "presentation/CameraController.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;

namespace {

using namespace UiStyle;

Node* Button(Node* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Color top, Color bottom,
             std::function<void()> onClick) {
    Node* n = UiStyle::Button(parent, name, size, top, bottom, std::move(onClick));
    auto* face = n->GetComponent<engine::UIImage>();
    face->SetAnchor(anchor);
    face->SetPosition(position);
    return n;
}

// An arrow pointing left (dir −1) or right (dir 1), in element pixels around the centre.
std::vector<Shape> Arrow(float dir) {
    Shape head = Shape::Polygon({{dir * 16.f, 0.f}, {-dir * 8.f, -18.f}, {-dir * 8.f, 18.f}}, Color(1, 1, 1, 1));
    head.WithOutline(2.f);
    return {head};
}

}  // namespace

Hud BuildHud() {
    Hud hud;
    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<engine::UICanvas>();
    hud.canvas = canvas;

    // Level badge, top centre.
    Node* levelBadge = Node::Create("LevelBadge", canvas);
    auto* badge = Face(levelBadge, {220.f, 64.f}, kPanel, kPanelDark, 32.f);
    badge->SetAnchor({0.5f, 0.f});
    badge->SetPosition({0.f, 56.f});
    badge->raycastTarget = false;
    hud.levelText = PhraseLabel(levelBadge, "LevelText", "LEVEL", {200.f, 54.f}, 34.f);
    SetHudLevel(hud.levelText, 1);

    Button(canvas, "RestartButton", {1.f, 0.f}, {-56.f, 56.f}, {72.f, 72.f}, kGold, kGoldDark, [] {
        if (auto* gc = GameController::Instance()) gc->HUDRestart();
    });
    if (Node* restart = canvas->Find("RestartButton")) {
        auto* face = restart->GetComponent<engine::UIImage>();
        Shape ring = Shape::Ellipse({0.f, 0.f}, {34.f, 34.f}, Color(1, 1, 1, 0));
        ring.WithOutline(5.f, Color(1, 1, 1, 1));
        face->icon = {ring, Shape::Polygon({{10.f, -22.f}, {22.f, -12.f}, {8.f, -6.f}}, Color(1, 1, 1, 1))};
    }

    // The pan arrows sit in the bottom corners, on the ground below the towers: the camera's
    // framing keeps every floor above that band.
    hud.moveLeftButton = Button(canvas, "MoveLeft", {0.f, 1.f}, {50.f, -58.f}, {64.f, 64.f}, kGreen, kGreenDark, [] {
        if (auto* cam = CameraController::Instance()) cam->MoveLeft();
    });
    hud.moveLeftButton->GetComponent<engine::UIImage>()->icon = Arrow(-1.f);
    hud.moveRightButton = Button(canvas, "MoveRight", {1.f, 1.f}, {-50.f, -58.f}, {64.f, 64.f}, kGreen, kGreenDark, [] {
        if (auto* cam = CameraController::Instance()) cam->MoveRight();
    });
    hud.moveRightButton->GetComponent<engine::UIImage>()->icon = Arrow(1.f);
    hud.moveLeftButton->SetActive(false);
    hud.moveRightButton->SetActive(false);

    // Coming soon: shown after the last designed level.
    Node* panel = Node::Create("ComingSoonPanel", canvas);
    Dim(panel, Color(0.08f, 0.05f, 0.15f, 0.6f));
    Node* card = Node::Create("Card", panel);
    Face(card, {440.f, 380.f}, kPanel, kPanelDark, 36.f);
    engine::UIText* title = PhraseLabel(card, "Title", "COMING_SOON", {400.f, 120.f}, 44.f);
    title->SetPosition({0.f, -90.f});
    Node* replay = Button(card, "ReplayButton", {0.5f, 0.5f}, {0.f, 100.f}, {300.f, 86.f}, kGreen, kGreenDark, [] {
        if (auto* lc = LevelController::Instance()) lc->PlayARandomLevel();
        if (auto* gc = GameController::Instance())
            if (auto* p = gc->comingSoonPanel.Get()) p->SetActive(false);
    });
    PhraseLabel(replay, "Label", "REPLAY_LEVEL", {280.f, 70.f}, 34.f);
    panel->SetActive(false);
    hud.comingSoonPanel = panel;
    return hud;
}

void SetHudLevel(engine::UIText* text, int level) {
    if (!text) return;
    if (auto* phrase = text->GetComponent<engine::LocalizedText>()) phrase->SetParameter(0, std::to_string(level));
    else text->SetText(engine::Localization::Format("LEVEL", level));
}

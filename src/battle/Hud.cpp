/*
 * Builds the battle's interface in code, with no layout file, and returns plain pointers to its
 * widgets in a Hud. The widgets hang under one canvas node, and their positions are offsets from
 * an anchor on their parent. The button actions look up the game, camera and level controllers at
 * the moment of the press and do nothing if one is absent, so the interface does not depend on
 * them while it is being built. The pan arrows and the coming-soon panel are created hidden, and
 * whoever holds the Hud can reach them through its pointers.
 */
#include "battle/Hud.h"

#include <cmath>
#include <string>

#include "battle/ComingSoonPanel.h"
#include "battle/GameController.h"
#include "engine/ui/UIName.h"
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

// The anchor is a fraction of the parent and the position an offset from it in pixels. On a
// 540×960 canvas, anchor x 1 with offset −56 puts the centre at 484, and anchor y 1 with offset
// −58 puts it at 902. The face is used unchecked, so UiStyle::Button has to return a node that
// carries a UIImage.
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
    // With dir −1 the tip lies at x −16 and the back edge at x 8; with dir 1 both are mirrored.
    Shape head = Shape::Polygon({{dir * 16.f, 0.f}, {-dir * 8.f, -18.f}, {-dir * 8.f, 18.f}}, Color(1, 1, 1, 1));
    head.WithOutline(2.f);
    return {head};
}

// A cog: eight teeth around a ring.
std::vector<Shape> Gear() {
    std::vector<Vec2> pts;
    const int teeth = 8;
    // Four points make one tooth: the first two at radius 25 form its top, the next two at 18 the
    // gap after it. The 32 points are 11.25 degrees apart.
    for (int i = 0; i < teeth * 4; ++i) {
        float a = float(i) * 3.14159265f * 2.f / float(teeth * 4);
        float r = (i % 4 == 0 || i % 4 == 1) ? 25.f : 18.f;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    Shape cog = Shape::Polygon(pts, Color(1, 1, 1, 1));
    cog.WithOutline(2.f);
    // The hole is a disc painted over the cog, not a cut through it, so its colour has to go with
    // the face of the button it sits on.
    Shape hole = Shape::Circle({0.f, 0.f}, 8.f, kPanelDark);
    return {cog, hole};
}

}  // namespace

Hud BuildHud(std::function<void()> onSettings) {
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
    hud.levelBadge = levelBadge;
    hud.levelText = PhraseLabel(levelBadge, "LevelText", "LEVEL", {200.f, 54.f}, 34.f);
    // Gives the phrase a number from the start; the level that is loaded later writes its own
    // through the same function.
    SetHudLevel(hud.levelText, 1);

    hud.restartButton = Button(canvas, "RestartButton", {1.f, 0.f}, {-56.f, 56.f}, {72.f, 72.f}, kGold, kGoldDark, [] {
        if (auto* gc = GameController::Instance()) gc->Screens().HUDRestart();
    });
    {
        auto* face = hud.restartButton->GetComponent<engine::UIImage>();
        // The fill is fully transparent, so just the outline shows. The triangle after it is the
        // arrow head at the ring's upper right: y grows downward, so its negative values lie above
        // the centre.
        Shape ring = Shape::Ellipse({0.f, 0.f}, {34.f, 34.f}, Color(1, 1, 1, 0));
        ring.WithOutline(5.f, Color(1, 1, 1, 1));
        face->icon = {ring, Shape::Polygon({{10.f, -22.f}, {22.f, -12.f}, {8.f, -6.f}}, Color(1, 1, 1, 1))};
    }

    // onSettings is moved into the button's action and must not be used below this point.
    hud.settingsButton = Button(canvas, "SettingsButton", {0.f, 0.f}, {56.f, 56.f}, {72.f, 72.f}, kPanel, kPanelDark,
                                [onSettings = std::move(onSettings)] {
                                    // BuildHud may be called without an action, and calling an
                                    // empty std::function would throw.
                                    if (onSettings) onSettings();
                                });
    hud.settingsButton->GetComponent<engine::UIImage>()->icon = Gear();
    hud.settingsButton->AddComponent<engine::UIName>(engine::UIName::BUTTON, "HUD_SETTINGS");
    hud.restartButton->AddComponent<engine::UIName>(engine::UIName::BUTTON, "HUD_RESTART");

    // Design mode's hidden button: takes presses, shows nothing, inside the top band the camera
    // keeps free of floors (between the gear and the level badge).
    hud.cheatButton = Node::Create("CheatButton", canvas);
    auto* cheatFace = hud.cheatButton->AddComponent<engine::UIImage>();
    cheatFace->SetAnchor({0.f, 0.f});
    cheatFace->size = {60.f, 72.f};
    // At 60 wide this covers x 96 to 156. The gear ends at 92 and the level badge starts at 160,
    // which leaves 4 pixels on either side; a wider button would overlap one of them.
    cheatFace->SetPosition({126.f, 56.f});
    cheatFace->color = Color(1, 1, 1, 0);
    // A pressed look would give the invisible button away.
    hud.cheatButton->AddComponent<engine::UIButton>()->pressedLook = false;
    hud.cheatButton->AddComponent<engine::UIName>(engine::UIName::BUTTON, "HUD_DESIGN");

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
    hud.moveLeftButton->AddComponent<engine::UIName>(engine::UIName::BUTTON, "HUD_PAN_LEFT");
    hud.moveRightButton->AddComponent<engine::UIName>(engine::UIName::BUTTON, "HUD_PAN_RIGHT");
    // Both arrows start hidden, and nothing in BuildHud shows them.
    hud.moveLeftButton->SetActive(false);
    hud.moveRightButton->SetActive(false);

    // Coming soon: shown after the last designed level, in place of the level badge.
    Node* panel = Node::Create("ComingSoonPanel", canvas);
    Dim(panel, Color(0.08f, 0.05f, 0.15f, 0.6f));
    Node* card = Node::Create("Card", panel);
    Face(card, {440.f, 380.f}, kPanel, kPanelDark, 36.f);
    engine::UIText* title = PhraseLabel(card, "Title", "COMING_SOON", {400.f, 120.f}, 44.f);
    title->SetPosition({0.f, -90.f});
    // At 86 high and 100 below the card's centre, the button covers 57 to 143, inside the card's
    // half height of 190.
    Node* replay = Button(card, "ReplayButton", {0.5f, 0.5f}, {0.f, 100.f}, {300.f, 86.f}, kGreen, kGreenDark, [] {
        // A sheet too short to replay from keeps the panel: hiding it would leave no level.
        LevelController* lc = LevelController::Instance();
        if (!lc || !lc->PlayARandomLevel()) return;
        // The panel is reached through the controller's screens at the time of the press, not
        // through a captured node that might be gone by then.
        if (auto* gc = GameController::Instance())
            if (auto* p = gc->Screens().comingSoonPanel.Get()) p->SetActive(false);
    });
    PhraseLabel(replay, "Label", "REPLAY_LEVEL", {280.f, 70.f}, 34.f);
    replay->AddComponent<engine::UIName>(engine::UIName::BUTTON, "REPLAY_LEVEL");
    panel->AddComponent<engine::UIName>(engine::UIName::POPUP, "ComingSoon");
    // The panel is given the badge because it takes the badge's place while it shows.
    panel->AddComponent<ComingSoonPanel>()->levelBadge = levelBadge;
    panel->SetActive(false);
    hud.comingSoonPanel = panel;
    return hud;
}

// A text with a LocalizedText keeps its phrase and gets just the number: level 7 becomes parameter
// 0 with the value "7". A text without one receives the finished string, and a null text is
// ignored.
void SetHudLevel(engine::UIText* text, int level) {
    if (!text) return;
    if (auto* phrase = text->GetComponent<engine::LocalizedText>()) phrase->SetParameter(0, std::to_string(level));
    else text->SetText(engine::Localization::Format("LEVEL", level));
}

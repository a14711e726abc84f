#include "presentation/PopupLose.h"

#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

using engine::Color;
using engine::Node;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

void PopupLose::Show() {
    GetNode()->SetActive(true);
    Node* image = loseImage.Get();
    if (!image) return;
    // Re-showing restarts the pop-in from nothing.
    popTween.Kill();
    Tween::KillTarget(image);
    image->SetLocalScale(Vec3(0.f, 0.f, 0.f));
    popTween = Tween::Scale(image, 1.f, kPopDuration).SetEase(engine::Ease::OutBack);
}

void PopupLose::Hide() {
    popTween.Kill();
    GetNode()->SetActive(false);
}

bool PopupLose::IsShown() const { return GetNode()->ActiveInHierarchy(); }

void PopupLose::OnRestartButton() {
    if (onRestart) {
        onRestart();
        return;
    }
    if (auto* gc = GameController::Instance()) gc->Restart();
}

PopupLose* PopupLose::Build(Node* canvas) {
    Node* root = Node::Create("PopupLose", canvas);
    auto* dim = root->AddComponent<engine::UIImage>();
    dim->Stretch();
    dim->cornerRadius = 0.f;
    dim->color = Color(0.08f, 0.05f, 0.15f, 0.55f);

    Node* panel = Node::Create("LoseImage", root);
    auto* face = panel->AddComponent<engine::UIImage>();
    face->size = {420.f, 360.f};
    face->cornerRadius = 36.f;
    face->color = Color::Hex(0x5B4B8A);
    face->gradientBottom = Color::Hex(0x3A2F5E);
    face->outlineWidth = 4.f;
    face->shadowBlur = 18.f;

    Node* title = Node::Create("Title", panel);
    auto* titleText = title->AddComponent<engine::UIText>("Defeated");
    titleText->size = {360.f, 80.f};
    titleText->SetPosition({0.f, -110.f});
    titleText->fontSize = 56.f;
    titleText->outlineWidth = 3.f;
    titleText->color = Color::Hex(0xFFD6D6);

    Node* skull = Node::Create("Icon", panel);
    auto* icon = skull->AddComponent<engine::UIImage>();
    icon->size = {90.f, 90.f};
    icon->kind = engine::ShapeKind::Ellipse;
    icon->color = Color::Hex(0xE94F4F);
    icon->outlineWidth = 3.f;
    icon->SetPosition({0.f, -10.f});
    icon->raycastTarget = false;
    // A dizzy face: crossed eyes and a wobbly mouth (icon space: pixels, y down).
    const Color ink = Color::Hex(0x2B2140);
    for (float x : {-18.f, 18.f}) {
        icon->icon.push_back(engine::Shape::Line({{x - 8.f, -18.f}, {x + 8.f, -2.f}}, 4.f, ink));
        icon->icon.push_back(engine::Shape::Line({{x - 8.f, -2.f}, {x + 8.f, -18.f}}, 4.f, ink));
    }
    icon->icon.push_back(engine::Shape::Line({{-20.f, 22.f}, {-10.f, 16.f}, {0.f, 22.f}, {10.f, 16.f}, {20.f, 22.f}}, 4.f, ink));

    Node* button = Node::Create("RestartButton", panel);
    auto* buttonFace = button->AddComponent<engine::UIImage>();
    buttonFace->size = {260.f, 86.f};
    buttonFace->cornerRadius = 43.f;
    buttonFace->color = Color::Hex(0x5CC96B);
    buttonFace->gradientBottom = Color::Hex(0x2E9A45);
    buttonFace->outlineWidth = 3.f;
    buttonFace->shadowBlur = 8.f;
    buttonFace->SetPosition({0.f, 105.f});
    Node* label = Node::Create("Label", button);
    auto* labelText = label->AddComponent<engine::UIText>("Restart");
    labelText->size = {230.f, 70.f};
    labelText->fontSize = 40.f;
    labelText->outlineWidth = 2.5f;

    auto* popup = root->AddComponent<PopupLose>();
    popup->loseImage = panel;
    auto* click = button->AddComponent<engine::UIButton>();
    Ref<PopupLose> self(popup);
    click->onClick = [self] {
        if (auto* p = self.Get()) p->OnRestartButton();
    };
    root->SetActive(false);
    return popup;
}

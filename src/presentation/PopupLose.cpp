/*
 * Builds the defeat panel and runs its pop-in. Build lays out the nodes once and leaves them
 * hidden; Show activates the root and scales the panel up from nothing, and Hide stops that tween
 * and deactivates the root. The two buttons only forward to onRestart and onSkip, so whoever sets
 * those callbacks also decides when the popup closes.
 */
#include "presentation/PopupLose.h"
#include "presentation/UiStyle.h"

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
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
    // Without a picture the popup is still open, only not animated.
    if (!image) return;
    // Re-showing restarts the pop-in from nothing.
    popTween.Kill();
    Tween::KillTarget(image);
    // The tween is given just its end value, so the start must be set here; a panel left at scale
    // 1 by the last showing would have nothing to grow.
    image->SetLocalScale(Vec3(0.f, 0.f, 0.f));
    popTween = Tween::Scale(image, 1.f, kPopDuration).SetEase(engine::Ease::OutBack);
}

void PopupLose::Hide() {
    // May leave the panel partly scaled, which does no harm because Show sets it back to 0.
    popTween.Kill();
    GetNode()->SetActive(false);
}

bool PopupLose::IsShown() const { return GetNode()->ActiveInHierarchy(); }

void PopupLose::OnRestartButton() {
    if (onRestart) onRestart();
}

PopupLose* PopupLose::Build(Node* canvas) {
    Node* root = Node::Create("PopupLose", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupLose");
    UiStyle::Dim(root);

    // This panel is what pops: the title, icon and buttons are its children and scale with it,
    // while the dimming on the root does not.
    Node* panel = UiStyle::Panel(root, "LoseImage", {420.f, 360.f}, 36.f);

    Node* title = Node::Create("Title", panel);
    auto* titleText = title->AddComponent<engine::UIText>();
    title->AddComponent<engine::LocalizedText>("DEFEATED");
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
    // Each x is the centre of one eye. For x = -18 the strokes run from (-26, -18) to (-10, -2)
    // and from (-26, -2) to (-10, -18), crossing at (-18, -10).
    for (float x : {-18.f, 18.f}) {
        icon->icon.push_back(engine::Shape::Line({{x - 8.f, -18.f}, {x + 8.f, -2.f}}, 4.f, ink));
        icon->icon.push_back(engine::Shape::Line({{x - 8.f, -2.f}, {x + 8.f, -18.f}}, 4.f, ink));
    }
    icon->icon.push_back(engine::Shape::Line({{-20.f, 22.f}, {-10.f, 16.f}, {0.f, 22.f}, {10.f, 16.f}, {20.f, 22.f}}, 4.f, ink));

    auto* popup = root->AddComponent<PopupLose>();
    popup->loseImage = panel;
    Ref<PopupLose> self(popup);
    UiStyle::PhraseButton(panel, "RestartButton", {-100.f, 105.f}, {190.f, 86.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "RESTART", {170.f, 70.f}, 36.f, [self] {
        if (auto* p = self.Get()) p->OnRestartButton();
    });
    // Skipping the level costs a rewarded video: the button carries a small play mark.
    Node* skip = UiStyle::Button(panel, "SkipButton", {190.f, 86.f}, UiStyle::kGold, UiStyle::kGoldDark, [self] {
        if (auto* p = self.Get(); p && p->onSkip) p->onSkip();
    });
    auto* skipFace = skip->GetComponent<engine::UIImage>();
    skipFace->SetPosition({100.f, 105.f});
    // The triangle's tip ends at x = -52. The label below is 120 wide and centred on 14, so it
    // starts at -46 and leaves the mark 6 pixels clear; move one and the other must follow.
    skipFace->icon.push_back(engine::Shape::Polygon({{-72.f, -13.f}, {-72.f, 13.f}, {-52.f, 0.f}}, Color(1, 1, 1, 1)).WithOutline(2.f, ink));
    skip->AddComponent<engine::UIName>(engine::UIName::BUTTON, "SKIP_LEVEL");
    UiStyle::PhraseLabel(skip, "Label", "SKIP_LEVEL", {120.f, 70.f}, 36.f)->SetPosition({14.f, 0.f});
    root->SetActive(false);
    return popup;
}

/*
 * Shows a victory panel with a picture drawn from a small set of vector images. Build creates the
 * hidden nodes and loads DefaultSprites into winSprites; each Show picks one, copies its shapes to
 * the image and activates the root, and PopupEffect then pops the panel in. The continue button
 * hides the popup before it calls onContinue.
 */
#include "presentation/PopupWin.h"

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "foundation/Utils.h"
#include "presentation/CampaignLine.h"
#include "presentation/PopupEffect.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;
using engine::Ref;
using engine::Shape;

void PopupWin::Show() {
    if (auto* img = winImg.Get(); img && !winSprites.empty()) {
        // Picks among indices, not pictures, so that ShownSprite can report the result: three
        // sprites give {0, 1, 2}, and a pick of 2 is the star. The last picture is not excluded,
        // so it may repeat. With no image or no sprites this is skipped and shown keeps its value.
        std::vector<int> indices(winSprites.size());
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = int(i);
        shown = Utils::PickRandom(indices);
        // Set before the root is activated, so the old picture is not seen first.
        img->icon = winSprites[size_t(shown)];
    }
    GetNode()->SetActive(true);
}

void PopupWin::Hide() { GetNode()->SetActive(false); }

bool PopupWin::IsShown() const { return GetNode()->ActiveInHierarchy(); }

std::vector<PopupWin::Sprite> PopupWin::DefaultSprites() {
    const Color gold = Color::Hex(0xFFD34D), goldDark = Color::Hex(0xE29A1F), ruby = Color::Hex(0xE94F6A);
    Sprite cup;
    {
        Shape bowl = Shape::Polygon({{-42.f, -44.f}, {42.f, -44.f}, {30.f, 4.f}, {0.f, 16.f}, {-30.f, 4.f}}, gold);
        bowl.gradientBottom = goldDark;
        bowl.WithOutline(3.f);
        Shape stem = Shape::Rect({0.f, 26.f}, {14.f, 24.f}, goldDark);
        stem.WithOutline(3.f);
        Shape base = Shape::RoundedRect({0.f, 44.f}, {60.f, 16.f}, 6.f, gold);
        base.WithOutline(3.f);
        // A clear fill with a 6-pixel gold outline leaves a ring, which serves as a handle.
        Shape left = Shape::Ellipse({-44.f, -24.f}, {26.f, 30.f}, Color(0, 0, 0, 0));
        left.WithOutline(6.f, gold);
        Shape right = Shape::Ellipse({44.f, -24.f}, {26.f, 30.f}, Color(0, 0, 0, 0));
        right.WithOutline(6.f, gold);
        // The handles come before the bowl so that it covers their inner edges, and the ruby comes
        // last to lie on top of it.
        cup = {left, right, stem, base, bowl, Shape::Circle({0.f, -20.f}, 9.f, ruby)};
    }
    Sprite crown;
    {
        Shape body = Shape::Polygon({{-50.f, 30.f}, {-50.f, -30.f}, {-25.f, -4.f}, {0.f, -42.f}, {25.f, -4.f}, {50.f, -30.f}, {50.f, 30.f}},
                                    gold);
        body.gradientBottom = goldDark;
        body.WithOutline(3.f);
        crown = {body, Shape::Circle({0.f, 12.f}, 9.f, ruby), Shape::Circle({-28.f, 14.f}, 6.f, Color::Hex(0x5CC9F5)),
                 Shape::Circle({28.f, 14.f}, 6.f, Color::Hex(0x5CC9F5))};
    }
    Sprite star;
    {
        std::vector<engine::Vec2> pts;
        // Ten corners, 36 degrees apart, alternate between radius 52 (tips) and 23 (notches). The
        // start angle is -90 degrees, which points up because y grows downward: i = 0 gives (0,
        // -52) and i = 1 about (13.5, -18.6).
        for (int i = 0; i < 10; ++i) {
            float a = -1.5707963f + float(i) * 0.6283185f;
            float r = i % 2 == 0 ? 52.f : 23.f;
            pts.push_back({r * std::cos(a), r * std::sin(a)});
        }
        Shape s = Shape::Polygon(pts, gold);
        s.gradientBottom = goldDark;
        s.WithOutline(3.f);
        star = {s, Shape::Circle({-10.f, -12.f}, 5.f, Color(1, 1, 1, 0.8f))};
    }
    // This order fixes what ShownSprite means for the default set: 0 cup, 1 crown, 2 star.
    return {cup, crown, star};
}

PopupWin* PopupWin::Build(Node* canvas) {
    Node* root = Node::Create("PopupWin", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupWin");
    root->SetActive(false);
    UiStyle::Dim(root);
    Node* panel = UiStyle::Panel(root, "Content", {440.f, 520.f}, 36.f);
    engine::UIText* title = UiStyle::PhraseLabel(panel, "Title", "VICTORY", {380.f, 80.f}, 56.f);
    title->SetPosition({0.f, -195.f});
    title->color = UiStyle::kGold;
    CampaignLine::Build(panel, {0.f, -128.f}, 400.f, 24.f);

    Node* pic = Node::Create("WinImage", panel);
    auto* img = pic->AddComponent<engine::UIImage>();
    img->kind = engine::ShapeKind::Ellipse;
    img->size = {170.f, 170.f};
    img->color = Color::Hex(0x7B68B5);
    img->gradientBottom = Color::Hex(0x4A3C80);
    img->outlineWidth = 3.f;
    img->raycastTarget = false;
    img->SetPosition({0.f, 15.f});

    auto* popup = root->AddComponent<PopupWin>();
    popup->winImg = img;
    popup->winSprites = DefaultSprites();
    Ref<PopupWin> self(popup);
    UiStyle::PhraseButton(panel, "ContinueButton", {0.f, 195.f}, {260.f, 80.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "CONTINUE", {230.f, 64.f}, 36.f, [self] {
        if (auto* p = self.Get()) {
            // Hiding comes first, so an onContinue that shows this popup again is not undone.
            p->Hide();
            // The copy keeps the function alive even if it replaces onContinue or destroys the
            // popup.
            if (auto fn = p->onContinue) fn();
        }
    });
    // Only the panel is scaled; the dimming sits on the root and keeps its size.
    root->AddComponent<PopupEffect>()->scaleContent = panel;
    return popup;
}

/*
 * Assembles the rating question as a bare node tree without a component of its own, so the caller
 * holds the returned root and activates it to ask. The two buttons treat the popup differently:
 * the later button deactivates the root itself, while the yes button is given just the caller's
 * callback and nothing here closes the popup after it.
 */
#include "presentation/PopupAskRating.h"

#include <cmath>

#include "engine/Tween.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;

engine::Node* PopupAskRating::Build(Node* canvas, std::function<void()> onYes) {
    Node* root = Node::Create("PopupAskRating", canvas);
    UiStyle::Dim(root);
    Node* panel = UiStyle::Panel(root, "Panel", {440.f, 470.f}, 36.f);

    UiStyle::PhraseLabel(panel, "Title", "RATING_TITLE", {380.f, 70.f}, 44.f)->SetPosition({0.f, -165.f});

    // Five gold stars.
    Node* stars = Node::Create("Stars", panel);
    auto* starImage = stars->AddComponent<engine::UIImage>();
    starImage->size = {300.f, 60.f};
    // Transparent and without an outline, the image only carries the star shapes.
    starImage->color = Color(0, 0, 0, 0);
    starImage->outlineWidth = 0.f;
    starImage->raycastTarget = false;
    starImage->SetPosition({0.f, -95.f});
    for (int i = 0; i < 5; ++i) {
        std::vector<engine::Vec2> points;
        // Centres step by 60 around the middle: -120, -60, 0, 60, 120.
        float cx = -120.f + 60.f * float(i);
        for (int k = 0; k < 10; ++k) {
            // Ten corners 36 degrees apart, alternating between radius 24 and 10. The start at -90
            // degrees points up because y grows downwards, so k = 0 gives the top tip at (cx,
            // -24).
            float a = -1.5707963f + float(k) * 0.6283185f;
            float r = k % 2 == 0 ? 24.f : 10.f;
            points.push_back({cx + r * std::cos(a), r * std::sin(a)});
        }
        starImage->icon.push_back(engine::Shape::Polygon(points, UiStyle::kGold).WithOutline(3.f));
    }

    UiStyle::PhraseLabel(panel, "Question", "RATING_ASK", {390.f, 120.f}, 28.f)->SetPosition({0.f, 10.f});

    UiStyle::PhraseButton(panel, "YesButton", {95.f, 160.f}, {180.f, 80.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "RATING_YES", {160.f, 64.f}, 34.f, std::move(onYes));

    engine::Ref<Node> rootRef(root);
    UiStyle::PhraseButton(panel, "LaterButton", {-95.f, 160.f}, {180.f, 80.f}, Color::Hex(0x9A8FBF), Color::Hex(0x6C618F),
                          "RATING_LATER", {160.f, 64.f}, 34.f, [rootRef] {
        if (auto* r = rootRef.Get()) r->SetActive(false);
    });

    root->SetActive(false);
    return root;
}

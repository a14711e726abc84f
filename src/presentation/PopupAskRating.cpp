/*
 * Assembles the rating question as a hidden node tree and returns its root, which the caller
 * activates to show it; there is no component behind it, so the buttons' handlers hold all the
 * behaviour.
 */
#include "presentation/PopupAskRating.h"

#include "engine/ui/UIName.h"
#include "engine/Tween.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;

engine::Node* PopupAskRating::Build(Node* canvas, std::function<void()> onYes) {
    Node* root = Node::Create("PopupAskRating", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupAskRating");
    UiStyle::Dim(root);
    Node* panel = UiStyle::Panel(root, "Panel", {440.f, 470.f}, 36.f);

    UiStyle::PhraseLabel(panel, "Title", "RATING_TITLE", {380.f, 70.f}, 44.f)->SetPosition({0.f, -165.f});

    UiStyle::FiveStars(panel, -95.f);

    UiStyle::PhraseLabel(panel, "Question", "RATING_ASK", {390.f, 120.f}, 28.f)->SetPosition({0.f, 10.f});

    // The button runs onYes and nothing else: the popup stays open unless that function
    // deactivates the returned root.
    UiStyle::PhraseButton(panel, "YesButton", {95.f, 160.f}, {180.f, 80.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "RATING_YES", {160.f, 64.f}, 34.f, std::move(onYes));

    engine::Ref<Node> rootRef(root);
    // Only deactivates the root, so the same popup can be shown again later.
    UiStyle::PhraseButton(panel, "LaterButton", {-95.f, 160.f}, {180.f, 80.f}, Color::Hex(0x9A8FBF), Color::Hex(0x6C618F),
                          "RATING_LATER", {160.f, 64.f}, 34.f, [rootRef] {
        if (auto* r = rootRef.Get()) r->SetActive(false);
    });

    root->SetActive(false);
    return root;
}

/*
 * Keeps one notice card and reuses it for each message. Build creates the nodes hidden and stores
 * refs to the label and the close button. Show writes the text, fits the card to one of two
 * layouts and activates the root, which sets off PopupEffect; Hide only deactivates it.
 */
#include "presentation/PopupAdNotify.h"

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/PopupEffect.h"
#include "presentation/UiStyle.h"

using engine::Node;
using engine::Ref;

void PopupAdNotify::Show(const std::string& text, bool showCloseButton) {
    if (auto* t = content.Get()) {
        t->SetText(text);
        // Without the button the card is shorter and the text sits in its middle.
        t->SetPosition({0.f, showCloseButton ? -45.f : 0.f});
        // The card is found as the label's parent, so the label must stay a direct child of the
        // panel. With the button, the label spans y -120 to 30 and the button 47 to 123 in a card
        // reaching 150; the 200-high card ends at 100.
        if (auto* face = t->GetNode()->GetParent()->GetComponent<engine::UIImage>())
            face->size.y = showCloseButton ? 300.f : 200.f;
    }
    GetNode()->SetActive(true);
    if (Node* b = closeButton.Get()) b->SetActive(showCloseButton);
}

void PopupAdNotify::Hide() { GetNode()->SetActive(false); }

bool PopupAdNotify::IsShown() const { return GetNode()->ActiveInHierarchy(); }

// Reads the button's own flag, so the choice made by the last Show is still reported after Hide.
bool PopupAdNotify::CloseButtonShown() const {
    Node* b = closeButton.Get();
    return b && b->ActiveSelf();
}

PopupAdNotify* PopupAdNotify::Build(Node* canvas) {
    Node* root = Node::Create("PopupAdNotify", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupAdNotify");
    UiStyle::Dim(root);
    auto* popup = root->AddComponent<PopupAdNotify>();
    Node* panel = UiStyle::Panel(root, "Content", {440.f, 300.f}, 34.f);
    engine::UIText* text = UiStyle::Label(panel, "Text", "", {400.f, 150.f}, 30.f);
    text->SetPosition({0.f, -45.f});
    popup->content = text;
    Ref<PopupAdNotify> self(popup);
    Node* close = UiStyle::PhraseButton(panel, "CloseButton", {0.f, 85.f}, {240.f, 76.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                                        "CLOSE", {210.f, 60.f}, 34.f, [self] {
        if (auto* p = self.Get()) p->Hide();
    });
    popup->closeButton = close;
    root->AddComponent<PopupEffect>()->scaleContent = panel;
    root->SetActive(false);
    return popup;
}

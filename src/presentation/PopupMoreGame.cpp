/*
 * Shows a short explanation with an OK and a close button. Build wires the nodes, Awake binds the
 * explanation to its translation, and Show and Hide switch the root on and off. OK does two things
 * through one click handler: MoreGameButton opens the store page, then the popup hides.
 */
#include "presentation/PopupMoreGame.h"

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/MoreGameButton.h"
#include "presentation/PopupEffect.h"
#include "presentation/UiStyle.h"

using engine::Node;
using engine::Ref;

void PopupMoreGame::Awake() {
    engine::UIText* text = contentText.Get();
    if (!text) return;
    // The text, translated now and after every language change.
    auto* phrase = text->GetComponent<engine::LocalizedText>();
    // Reuses a LocalizedText already on the label, so that two of them never compete to write the
    // same text.
    if (!phrase) phrase = text->GetNode()->AddComponent<engine::LocalizedText>();
    phrase->SetKey(content);
}

void PopupMoreGame::Show() { GetNode()->SetActive(true); }
void PopupMoreGame::Hide() { GetNode()->SetActive(false); }
bool PopupMoreGame::IsShown() const { return GetNode()->ActiveInHierarchy(); }

PopupMoreGame* PopupMoreGame::Build(Node* canvas) {
    Node* root = Node::Create("PopupMoreGame", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupMoreGame");
    root->SetActive(false);
    UiStyle::Dim(root);
    Node* panel = UiStyle::Panel(root, "Content", {450.f, 420.f}, 34.f);
    engine::UIText* title = UiStyle::PhraseLabel(panel, "Title", "MORE_GAMES", {380.f, 64.f}, 44.f);
    title->SetPosition({0.f, -150.f});
    title->color = UiStyle::kGold;
    engine::UIText* text = UiStyle::Label(panel, "Text", "", {390.f, 150.f}, 30.f);
    text->SetPosition({0.f, -35.f});

    auto* popup = root->AddComponent<PopupMoreGame>();
    // Has to be set before Awake runs, since Awake returns without binding the phrase when it
    // finds no label.
    popup->contentText = text;
    Ref<PopupMoreGame> self(popup);
    Node* open = UiStyle::PhraseButton(panel, "MoreGameButton", {-105.f, 125.f}, {200.f, 76.f}, UiStyle::kGold, UiStyle::kGoldDark,
                                       "OK", {170.f, 60.f}, 34.f, [self] {
        if (auto* p = self.Get()) p->Hide();
    });
    // Awake of this component wraps the click handler it finds on the button, so the hiding
    // handler must already be there. The popup hides whether or not the page opened.
    open->AddComponent<MoreGameButton>();
    UiStyle::PhraseButton(panel, "CloseButton", {105.f, 125.f}, {200.f, 76.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "CLOSE", {170.f, 60.f}, 34.f, [self] {
        if (auto* p = self.Get()) p->Hide();
    });
    root->AddComponent<PopupEffect>()->scaleContent = panel;
    return popup;
}

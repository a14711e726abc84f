/*
 * Fills a hidden card with a phrase and a number, shows it, and tells a listener when it closes.
 * Build wires the button to Close, so a press and a direct call take the same path.
 */
#include "presentation/TipCard.h"

#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIText.h"
#include "presentation/PopupEffect.h"
#include "presentation/UiStyle.h"

using engine::Node;
using engine::Ref;

void TipCard::Show(const std::string& phraseKey, const std::string& number, bool upper) {
    if (Node* p = panel.Get()) p->GetComponent<engine::UIElement>()->SetPosition({0.f, upper ? kUpperY : kLowerY});
    shownKey = phraseKey;
    if (engine::LocalizedText* body = bodyText.Get()) {
        // Set before the key, so the number is already in place when SetKey runs.
        body->parameters = {number};
        body->SetKey(phraseKey);
    }
    GetNode()->SetActive(true);
}

void TipCard::Close() {
    // Keeps onClosed to one run per showing: a second Close finds the card hidden and stops.
    if (!IsShown()) return;
    GetNode()->SetActive(false);
    shownKey.clear();
    // Runs last, on a copy: the listener may show another tip without its key being cleared, or
    // replace onClosed while it is running. The member itself stays set for later closings.
    if (auto done = onClosed) done();
}

bool TipCard::IsShown() const { return GetNode()->ActiveInHierarchy(); }

TipCard* TipCard::Build(Node* canvas) {
    Node* root = Node::Create("TipCard", canvas);
    UiStyle::Dim(root, engine::Color(0.08f, 0.05f, 0.15f, 0.35f));
    auto* card = root->AddComponent<TipCard>();
    Node* panel = UiStyle::Panel(root, "Panel", {460.f, 300.f}, 32.f);
    card->panel = panel;

    engine::UIText* title = UiStyle::PhraseLabel(panel, "Title", "TIP_TITLE", {400.f, 50.f}, 34.f);
    title->SetPosition({0.f, -105.f});
    title->color = UiStyle::kGold;

    engine::UIText* body = UiStyle::Label(panel, "Body", "", {410.f, 120.f}, 28.f);
    body->SetPosition({0.f, -10.f});
    body->bold = false;
    body->outlineWidth = 0.f;
    body->color = engine::Color::Hex(0xF4F0FF);
    // Created without a key; Show supplies one each time.
    card->bodyText = body->GetNode()->AddComponent<engine::LocalizedText>();

    Ref<TipCard> self(card);
    UiStyle::PhraseButton(panel, "CloseButton", {0.f, 100.f}, {220.f, 72.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "ENEMY_INFO_OK", {190.f, 58.f}, 32.f, [self] {
        if (auto* c = self.Get()) c->Close();
    });
    root->AddComponent<PopupEffect>()->scaleContent = panel;
    root->SetActive(false);
    return card;
}

/*
 * Puts the picture named in the captive's data into a holder node, has it speak its translated
 * line, and closes once it has left. Build creates the root inactive, Show activates it, and the
 * close button calls Hide, which passes the final deactivation to the picture as a callback.
 */
#include "meta/PopupNPC.h"

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIImage.h"
#include "foundation/Utils.h"
#include "meta/NPCData.h"
#include "meta/NpcUI.h"
#include "engine/Localization.h"
#include "presentation/UiStyle.h"

using engine::Node;

void PopupNPC::Show(const NPCData& data) {
    Node* holder = npcHolder.Get();
    if (holder) Utils::DestroyAllChild(holder);
    GetNode()->SetActive(true);
    // Cleared before the early returns, so that when no new picture is made npc does not go on
    // referring to the one just removed from the holder.
    npc = nullptr;
    if (!holder || data.templateWinUI.empty()) return;
    Node* picture = engine::Prefabs::Instantiate(data.templateWinUI, holder);
    if (!picture) return;
    picture->SetLocalPosition({0.f, 0.f, 0.f});
    npc = picture->GetComponent<NpcUI>();
    if (NpcUI* ui = npc.Get()) ui->ShowText(engine::Localization::Get().Translate(data.textWinUI));
}

NpcUI* PopupNPC::Npc() const { return npc.Get(); }

void PopupNPC::Hide() {
    NpcUI* ui = npc.Get();
    if (!ui) return;
    // The picture may outlive the popup, so the callback holds a Ref and checks it instead of
    // capturing this.
    engine::Ref<PopupNPC> self(this);
    ui->Hide([self] {
        if (PopupNPC* p = self.Get()) p->GetNode()->SetActive(false);
    });
}

PopupNPC* PopupNPC::Build(Node* canvas) {
    Node* root = Node::Create("PopupNPC", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupNPC");
    UiStyle::Dim(root);
    Node* holder = Node::Create("NpcHolder", root);
    auto* rect = holder->AddComponent<engine::UIElement>();
    rect->size = {440.f, 520.f};
    auto* popup = root->AddComponent<PopupNPC>();
    popup->npcHolder = holder;
    engine::Ref<PopupNPC> self(popup);
    UiStyle::PhraseButton(root, "CloseButton", {0.f, 330.f}, {240.f, 80.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "NPC_CLOSE", {210.f, 64.f}, 36.f, [self] {
        if (auto* p = self.Get()) p->Hide();
    });
    root->SetActive(false);
    return popup;
}

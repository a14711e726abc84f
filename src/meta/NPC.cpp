/*
 * Passes speech on to the bubble and hides the name plate; a call whose reference is unset does
 * nothing. Load translates its key, while ShowText takes finished text.
 */
#include "meta/NPC.h"

#include "engine/Node.h"
#include "meta/Chatbox.h"
#include "meta/NPCData.h"
#include "engine/Localization.h"

void NPC::Load(const NPCData& data) { ShowText(engine::Localization::Get().Translate(data.text), false); }

void NPC::ShowText(const std::string& text, bool force) {
    if (Chatbox* box = chatBox.Get()) box->Show(text, force);
}

void NPC::ShowText() {
    if (Chatbox* box = chatBox.Get()) box->Show();
}

void NPC::HideText() {
    if (Chatbox* box = chatBox.Get()) box->Hide();
}

void NPC::HideName() {
    if (engine::Node* plate = name.Get()) plate->SetActive(false);
}

#pragma once
// A captive standing on the hero's second floor, with a name plate and a speech bubble.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class Chatbox;
struct NPCData;

class NPC : public engine::Component {
public:
    engine::Ref<Chatbox> chatBox;
    engine::Ref<engine::Node> name;

    // Says the record's floor line (translated, typed).
    void Load(const NPCData& data);
    void ShowText(const std::string& text, bool force);
    // Re-activates the bubble as it was.
    void ShowText();
    void HideText();
    void HideName();
};

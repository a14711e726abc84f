#pragma once
// A stand-alone popup showing one captive's picture and thank-you line.

#include "engine/Component.h"
#include "engine/Object.h"

class NpcUI;
struct NPCData;

class PopupNPC : public engine::Component {
public:
    engine::Ref<engine::Node> npcHolder;

    void Show(const NPCData& data);
    // Lets the picture leave, then closes; nothing happens without a picture.
    void Hide();
    NpcUI* Npc() const;

    static PopupNPC* Build(engine::Node* canvas);

private:
    engine::Ref<NpcUI> npc;
};

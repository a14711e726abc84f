#pragma once
// What tools and tests call a piece of the interface, so they can press it the way a player
// does and say what is open: a button by the phrase on it ("RESTART") or by a fixed name for an
// icon ("HUD_SETTINGS"), a popup by its class name ("PopupLose"). One line names one:
//   node->AddComponent<engine::UIName>(engine::UIName::BUTTON, "HUD_SETTINGS");
//   root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupLose");
// A named button is a UIButton on the same node; a named popup is open while its node shows.

#include <string>
#include <utility>

#include "engine/Component.h"

namespace engine {

class UIName : public Component {
public:
    enum Kind { BUTTON, POPUP };
    UIName(Kind kind, std::string name) : kind(kind), name(std::move(name)) {}

    Kind kind;
    std::string name;
};

}  // namespace engine

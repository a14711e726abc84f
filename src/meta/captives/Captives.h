#pragma once
// The shipped captives: five villagers held in the enemy's spires, their world templates
// ("NPC/<NAME>"), their win-popup pictures ("NpcUI/<NAME>") and the records of the levels that
// hold one (at least one level in every five, levels 1 to 100).

#include <string>
#include <vector>

#include "meta/NPCDataSO.h"

namespace Captives {

struct Captive {
    std::string id;         // "MILO": forms the template names and phrase keys
    bool slidesIn = false;  // its picture slides in (NpcUIDaruka) instead of popping
};

const std::vector<Captive>& All();
// Levels 4, 9, 14 ... 59, cycling through the captives.
NPCDataSO Records();
void RegisterTemplates();

// Phrase keys: the name, the line on its floor, the thanks in the win popup.
std::string NameKey(const std::string& id);
std::string HelpKey(const std::string& id);
std::string ThanksKey(const std::string& id);

}  // namespace Captives

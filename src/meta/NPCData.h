#pragma once
// The captive of one level. Texts are phrase keys, translated when shown.

#include <string>

struct NPCData {
    int level = 0;
    // Template names (engine::Prefabs); empty for none.
    std::string npcTemplate;    // the world object on the player's tower
    std::string templateWinUI;  // the picture in the win popup
    std::string text;
    std::string textWinUI;
};

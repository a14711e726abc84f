#pragma once
// Explains each kind of item the first time one stands in the hero's tower: a tip card says
// what tapping it does, with its number. The kinds already explained are kept under
// "ShowedItemTips" (a JSON array of their names), apart from the codex's "ShowedEnemyInfo".
// A card waits for a quiet moment: the overview over, the codex and every other popup closed,
// no turn running.

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "level/EntityType.h"

class Entity;
class TipCard;

class ItemTips : public engine::Component {
public:
    engine::Ref<TipCard> card;

    enum class Item { SWORD, ARMOR, STAR_STRIKE, PET };
    static std::optional<Item> ItemOf(EntityType type);
    // The name stored under "ShowedItemTips" and the phrase of its card.
    static const char* StoredName(Item item);
    static const char* PhraseKey(Item item);
    // The number the card gives for this item ("+50 strength", "armour 60").
    static std::string NumberOf(const Entity* item, Item kind);

    void Update() override;

private:
    bool Quiet() const;
    std::vector<std::string> shown;
    bool loaded = false;
};

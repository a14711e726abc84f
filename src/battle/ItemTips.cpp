/*
 * Shows a tip card the first time a kind of item stands in the hero's tower. Update waits until
 * the card is free and Quiet agrees, then walks the tower's floors in order and explains the first
 * living item whose kind has no stored name. The list of explained kinds is read from storage once
 * and written back whenever a card is shown.
 */
#include "battle/ItemTips.h"

#include <algorithm>

#include "battle/GameController.h"
#include "engine/Node.h"
#include "foundation/GameConstant.h"
#include "foundation/StoredList.h"
#include "meta/PopupEnemyInfo.h"
#include "meta/PopupNPC.h"
#include "meta/PopupSkin.h"
#include "presentation/CameraController.h"
#include "presentation/PopupLose.h"
#include "presentation/PopupSetting.h"
#include "presentation/TipCard.h"
#include "world/Floor.h"
#include "world/PetDragon.h"
#include "world/Player.h"
#include "world/Tower.h"

namespace {
const char* const kKey = GameConstant::PPrefKey::ShowedItemTips;
}

// Matching is by parts of the type's name, so several types can share one kind and one tip. A
// BONUS type without ARMOR in its name counts as a sword; types that match nothing, such as plain
// enemies, give no item.
std::optional<ItemTips::Item> ItemTips::ItemOf(EntityType type) {
    if (NameContains(type, "BONUS")) return NameContains(type, "ARMOR") ? Item::ARMOR : Item::SWORD;
    if (NameContains(type, "SPELL")) return Item::STAR_STRIKE;
    if (NameContains(type, "PET")) return Item::PET;
    return std::nullopt;
}

// These names are saved on the player's device: changing one would make its tip appear again for
// players who have already seen it.
const char* ItemTips::StoredName(Item item) {
    switch (item) {
        case Item::SWORD: return "BONUS_SWORD";
        case Item::ARMOR: return "BONUS_ARMOR";
        case Item::STAR_STRIKE: return "SPELL_STAR_STRIKE";
        case Item::PET: return "PET_DRAGON";
    }
    return "";
}

const char* ItemTips::PhraseKey(Item item) {
    switch (item) {
        case Item::SWORD: return "TIP_SWORD";
        case Item::ARMOR: return "TIP_ARMOR";
        case Item::STAR_STRIKE: return "TIP_STAR_STRIKE";
        case Item::PET: return "TIP_PET";
    }
    return "";
}

// A missing item gives an empty text. A pet that is not a PetDragon falls through to its own
// strength.
std::string ItemTips::NumberOf(const Entity* item, Item kind) {
    if (!item) return {};
    // The egg's worth is the dragon's share of the hero's strength, not a number of its own.
    if (kind == Item::PET)
        if (auto* pet = dynamic_cast<const PetDragon*>(item)) return std::to_string(pet->percentDamage);
    return std::to_string(item->originStrength);
}

// A missing controller, level or hero means not quiet, while a missing camera or popup does not
// hold the card back.
bool ItemTips::Quiet() const {
    GameController* gc = GameController::Instance();
    if (!gc || !gc->HasLevel() || gc->IsFighting() || gc->ComingSoonPanelUp()) return false;
    Player* hero = gc->Hero();
    if (!hero || !hero->IsAlive) return false;
    // Not during the overview, nor while it dwells on a boss.
    if (CameraController* cam = CameraController::Instance(); cam && (!cam->FramingActive() || cam->Holding())) return false;
    if (auto* p = gc->Screens().popupEnemyInfo.Get(); p && p->IsShown()) return false;
    if (auto* p = gc->Screens().popupSkin.Get(); p && p->IsShown()) return false;
    if (auto* p = gc->Screens().popupLose.Get(); p && p->IsShown()) return false;
    if (auto* p = gc->Screens().popupSetting.Get(); p && p->IsShown()) return false;
    return true;
}

void ItemTips::Update() {
    TipCard* tip = card.Get();
    if (!tip || tip->IsShown() || !Quiet()) return;
    // Read on the first quiet frame; after that the copy in memory is what counts.
    if (!loaded) {
        shown = StoredList::Texts(kKey);
        loaded = true;
    }
    // The controller needs no null check here, because Quiet has just returned true and it does so
    // only with a controller present.
    Tower* mine = GameController::Instance()->MyTower();
    if (!mine) return;
    for (auto& floorRef : mine->floors) {
        Floor* floor = floorRef.Get();
        if (!floor) continue;
        for (Entity* e : floor->Enemies()) {
            auto kind = e && e->IsAlive ? ItemOf(e->entityType) : std::nullopt;
            if (!kind) continue;
            std::string name = StoredName(*kind);
            if (std::find(shown.begin(), shown.end(), name) != shown.end()) continue;
            // Stored before the card appears, so the kind is not explained again even if the game
            // closes while the card is up.
            shown.push_back(name);
            StoredList::SetTexts(kKey, shown);
            // The card takes the half of the screen the item is not in.
            CameraController* cam = CameraController::Instance();
            // World y grows upward: an item at y 2 under a camera at y 5 is low. Without a camera
            // the item counts as low.
            bool itemLow = !cam || e->Position().y < cam->CameraPosition().y;
            tip->Show(PhraseKey(*kind), NumberOf(e, *kind), itemLow);
            // One card at a time: a second new kind waits until this card is gone and the battle
            // is quiet again.
            return;
        }
    }
}

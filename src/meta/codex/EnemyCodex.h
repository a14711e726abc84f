#pragma once
// The shipped codex: 20 entries that between them cover every occupant kind, their preview
// templates ("EnemyPreview/<KIND>") and the kinds whose names are drawn in the bonus colour.

#include <string>
#include <vector>

#include "meta/EnemyInfo.h"

struct LevelData;

namespace EnemyCodex {

// In look-up order; registers the preview templates on first use.
std::vector<EnemyInfo> Entries();
// Items and helpers rather than foes.
std::vector<EnemyType> BonusColored();
void RegisterTemplates();

// The kinds a card explains, one group per kind the player learns of (look numbers together:
// the goblin card explains goblins and bombers, the items card armour and weapons). The lich
// king's bone warriors are its own doing and stand nowhere before it.
std::vector<std::vector<EntityType>> Explains(const EnemyInfo& card);
// For a player going through `levels` in order from a fresh start: each level whose codex card
// explains a kind that does not stand in sight when the card opens (the hero's tower and the
// nearest enemy tower, which the camera frames then), one line each.
std::vector<std::string> CardsOutOfSight(const std::vector<LevelData>& levels);

}  // namespace EnemyCodex

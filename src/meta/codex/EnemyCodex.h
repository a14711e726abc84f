#pragma once
// The shipped codex: 20 entries that between them cover every occupant kind, their preview
// templates ("EnemyPreview/<KIND>") and the kinds whose names are drawn in the bonus colour.

#include <vector>

#include "meta/EnemyInfo.h"

namespace EnemyCodex {

// In look-up order; registers the preview templates on first use.
std::vector<EnemyInfo> Entries();
// Items and helpers rather than foes.
std::vector<EnemyType> BonusColored();
void RegisterTemplates();

}  // namespace EnemyCodex

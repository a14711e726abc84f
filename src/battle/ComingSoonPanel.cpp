/*
 * Ties the level badge's visibility to the panel's own enabling and disabling through one
 * reference.
 */
#include "battle/ComingSoonPanel.h"

#include "engine/Node.h"

void ComingSoonPanel::OnEnable() {
    if (engine::Node* badge = levelBadge.Get()) badge->SetActive(false);
}

void ComingSoonPanel::OnDisable() {
    if (engine::Node* badge = levelBadge.Get()) badge->SetActive(true);
}

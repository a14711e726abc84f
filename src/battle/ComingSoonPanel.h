#pragma once
// The panel shown after the last designed level. While it shows, the HUD's level badge is
// hidden (no stale "LEVEL n" behind it); a replayed level brings the badge back.

#include "engine/Component.h"
#include "engine/Object.h"

class ComingSoonPanel : public engine::Component {
public:
    engine::Ref<engine::Node> levelBadge;

    void OnEnable() override;
    void OnDisable() override;
};

#pragma once
// The goblin strikes while what it leaves behind hops up and lands again: a 1 s lead-in, then
// every 4 s a hop and a strike, 1.5 s of showing the drop, 1.5 s of idle and 1 s of rest.

#include "meta/EnemyPreview.h"

class GoblinPreview : public EnemyPreview {
public:
    engine::Ref<engine::Node> drop;

    static constexpr float kLeadIn = 1.f;
    static constexpr float kDropShown = 1.5f;
    static constexpr float kIdle = 1.5f;
    static constexpr float kRest = 1.f;
    // Interface pixels: as high as the preview stage allows (the figure stands on its floor).
    static constexpr float kJumpHeight = 100.f;
    static constexpr float kJumpDuration = 0.5f;

protected:
    engine::Routine Loop() override;
};

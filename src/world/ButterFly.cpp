/*
 * Gives a boss the smaller level thresholds, an attack animation per level, and a dodge that moves
 * its node up and back.
 */
#include "world/ButterFly.h"

#include "engine/Node.h"
#include "engine/Tween.h"

using engine::Ref;
using engine::Tween;

void ButterFly::CheckLevel() { ApplyLevel(SmallLevelFor(originStrength)); }

void ButterFly::SetLevel(int level) {
    ShowLevelSkeleton(level);
    static constexpr ActionAnimation kAttacks[] = {ActionAnimation::Attack_1, ActionAnimation::Attack_2,
                                                   ActionAnimation::Attack_3};
    if (level >= 0 && level < kLevelCount) attackAnim = kAttacks[level];
}

void ButterFly::Dodge() {
    FlyAway();
    dodged = true;
}

void ButterFly::FlyAway() {
    // The return trip needs the starting place: from local (2, 3, 0) it rises to (3, 4, 0),
    // hovers, then settles at (2, 3, 0) after 1.5 s.
    engine::Vec3 home = GetNode()->LocalPosition();
    Ref<engine::Node> node(GetNode());
    Tween::LocalMove(GetNode(), home + kDodge, kMoveSeconds).OnComplete([node, home] {
        Tween::DelayedCall(kHoverSeconds, [node, home] {
            if (auto* n = node.Get()) Tween::LocalMove(n, home, kMoveSeconds);
        });
    });
}

/*
 * Start records the resting x before swaying, so later StartAnimation calls aim at the same end
 * point.
 */
#include "presentation/ButtonPulse2.h"

#include "engine/Node.h"

void ButtonPulse2::Start() {
    positionX = GetNode()->Position().x;
    StartAnimation();
}

// Kills by node because the handle remembers only the latest of the stacked sways.
void ButtonPulse2::OnDestroy() { engine::Tween::KillTarget(GetNode()); }

void ButtonPulse2::StartAnimation() {
    engine::Vec3 p = GetNode()->Position();
    p.x = positionX + offset;
    tween = engine::Tween::Move(GetNode(), p, kDuration)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::InOutSine)
                .SetUpdate(true);
}

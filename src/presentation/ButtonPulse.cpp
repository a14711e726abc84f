/*
 * Runs one looping scale tween, killing the previous one before each start so that two never
 * compete for the node's scale.
 */
#include "presentation/ButtonPulse.h"

#include "engine/Node.h"

void ButtonPulse::OnEnable() {
    if (playOnAwake) StartAnimation();
}

void ButtonPulse::OnDestroy() { tween.Kill(); }

void ButtonPulse::StartAnimation() {
    tween.Kill();
    tween = engine::Tween::Scale(GetNode(), kScale, kDuration)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::InOutSine)
                .SetUpdate(true);
}

void ButtonPulse::StopAnimation() {
    // Killed before the reset so the tween cannot overwrite it.
    tween.Kill();
    GetNode()->SetLocalScale(engine::Vec3(1.f, 1.f, 1.f));
}

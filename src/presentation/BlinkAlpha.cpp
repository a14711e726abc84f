/*
 * Runs the endless linear fade for the derived components, which supply the starting alpha and the
 * setter, in unscaled time.
 */
#include "presentation/BlinkAlpha.h"

void BlinkAlpha::Run(float from, std::function<void(float)> apply) {
    tween = engine::Tween::Value(from, _startValue, _speed, std::move(apply))
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::Linear)
                .SetUpdate(true)
                .SetTarget(GetNode());
}

void BlinkAlpha::OnDestroy() { tween.Kill(); }

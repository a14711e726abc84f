/*
 * Start keeps the handle of an endless yoyo scale tween, run in unscaled time, so that OnDestroy
 * can kill it.
 */
#include "presentation/ScaleEffect.h"

#include "engine/Node.h"

void ScaleEffect::Start() {
    tween = engine::Tween::Scale(GetNode(), endValue, duration)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::InOutSine)
                .SetUpdate(true);
}

void ScaleEffect::OnDestroy() { tween.Kill(); }

void ScaleEffect::BindCurrentEndValue() { endValue = GetNode()->LocalScale().x; }

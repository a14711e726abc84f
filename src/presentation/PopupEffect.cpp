/*
 * Keeps one scale tween at a time, killing the old one before each new pop-in and on destruction.
 */
#include "presentation/PopupEffect.h"

#include "engine/Node.h"

void PopupEffect::OnEnable() {
    engine::Node* content = scaleContent.Get();
    if (!content) return;
    content->SetLocalScale(engine::Vec3(0.f, 0.f, 0.f));
    tween.Kill();
    tween = engine::Tween::Scale(content, 1.f, kDuration).SetEase(engine::Ease::OutBack).SetUpdate(true);
}

void PopupEffect::OnDestroy() { tween.Kill(); }

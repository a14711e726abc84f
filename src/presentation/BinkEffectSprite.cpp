/*
 * Pulses a sprite's alpha with an endless tween that OnEnable starts and OnDisable or OnDestroy
 * kills. Awake has to run first, because OnEnable restores the scale recorded there.
 */
#include "presentation/BinkEffectSprite.h"

#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"

using engine::Ref;

void BinkEffectSprite::Awake() { originValue = GetNode()->LocalScale().x; }

void BinkEffectSprite::OnEnable() {
    GetNode()->SetLocalScale(engine::Vec3(originValue, originValue, originValue));
    tween.Kill();
    engine::SpriteRenderer* sprite = target.Get();
    if (!sprite) return;
    // The callback holds a Ref, so a sprite destroyed during the loop is skipped.
    Ref<engine::SpriteRenderer> ref(sprite);
    tween = engine::Tween::Value(sprite->color.a, endValue, duration,
                                 [ref](float a) {
                                     if (auto* s = ref.Get()) s->color.a = a;
                                 })
                .SetTarget(sprite)
                .SetLoops(-1, engine::LoopType::Yoyo);
}

void BinkEffectSprite::OnDisable() { tween.Kill(); }

void BinkEffectSprite::OnDestroy() { tween.Kill(); }

#pragma once
// Pulsing highlight: while shown, the sprite's alpha goes to endValue and back, forever.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class SpriteRenderer;
}

class BinkEffectSprite : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> target;
    float endValue = 0.3f;
    float duration = 0.5f;
    float originValue = 1.f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool IsBlinking() const { return tween.IsActive(); }

private:
    engine::TweenHandle tween;
};

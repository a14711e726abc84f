#pragma once
// Pops its content in every time the object is enabled: scale 0 → 1 over 0.5 s, OutBack.
// Re-enabling restarts it from 0.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

class PopupEffect : public engine::Component {
public:
    engine::Ref<engine::Node> scaleContent;
    static constexpr float kDuration = 0.5f;

    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::TweenHandle tween;
};

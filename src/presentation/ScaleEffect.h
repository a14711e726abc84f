#pragma once
// A breathing scale: from start, the node scales uniformly to endValue over duration and back,
// forever, until it is destroyed.

#include "engine/Component.h"
#include "engine/Tween.h"

class ScaleEffect : public engine::Component {
public:
    float endValue = 1.08f;
    float duration = 0.8f;

    void Start() override;
    void OnDestroy() override;
    // endValue := the node's current local x scale (an editor or setup action).
    void BindCurrentEndValue();

private:
    engine::TweenHandle tween;
};

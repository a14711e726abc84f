#pragma once
// Fades the alpha of the interface text on its node to _startValue over _speed seconds and
// back, forever, from its first frame until the object is destroyed.

#include "engine/Component.h"
#include "engine/Tween.h"

class BlinkText : public engine::Component {
public:
    float _speed = 0.5f;
    float _startValue = 0.3f;

    void Start() override;
    void OnDestroy() override;
    bool IsRunning() const { return tween.IsActive(); }

private:
    engine::TweenHandle tween;
};

#pragma once
// Base of the blinking components: fades an alpha to _startValue over _speed seconds and back,
// forever, from the first frame until the object is destroyed.

#include <functional>

#include "engine/Component.h"
#include "engine/Tween.h"

class BlinkAlpha : public engine::Component {
public:
    float _speed = 0.5f;
    float _startValue = 0.3f;

    void OnDestroy() override;
    bool IsRunning() const { return tween.IsActive(); }

protected:
    // Starts the loop from `from`, handing each alpha to `apply`.
    void Run(float from, std::function<void(float)> apply);

private:
    engine::TweenHandle tween;
};

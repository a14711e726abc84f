#pragma once
// Easing functions (math from tweeny) and key-framed curves.

#include <vector>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// t in [0, 1] → eased progress (may overshoot for back and elastic).
float EaseValue(Ease ease, float t);

// A curve of keys with tangents, evaluated by cubic Hermite interpolation between keys and
// clamped outside them; the shape designers draw for floor growth and the hero's jump.
class Curve {
public:
    struct Key {
        float time = 0.f;
        float value = 0.f;
        float inTangent = 0.f;
        float outTangent = 0.f;
    };
    Curve() = default;
    explicit Curve(std::vector<Key> keys);
    float Evaluate(float t) const;
    bool Empty() const { return keys_.empty(); }
    const std::vector<Key>& Keys() const { return keys_; }

    // Keys with tangents computed from the neighbours (smooth through every point).
    static Curve Smooth(std::vector<std::pair<float, float>> points);

private:
    std::vector<Key> keys_;
};

}  // namespace engine

/*
 * Maps progress or time to a value in two ways: fixed easing formulas picked by enum, and curves
 * through keys. EaseValue limits its input and hands it to the matching tweeny formula over the
 * range 0 to 1. A Curve sorts its keys once when built, and Evaluate relies on that order to find
 * the two keys around a time. Smooth works out the slopes first and then builds such a Curve.
 */
#include "engine/Ease.h"

#include <algorithm>
#include <cstdint>
#include <tweeny/tweeny.h>

namespace engine {

namespace {
template <class E> float Run(float t) { return E::run(t, 0.f, 1.f); }
}  // namespace

float EaseValue(Ease ease, float t) {

    // Input outside the range holds at the ends: 1.3 is eased as 1. Only the input is limited, so
    // back and elastic results can still leave 0 to 1.
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return Run<tweeny::easing::sinusoidalInEasing>(t);
        case Ease::OutSine: return Run<tweeny::easing::sinusoidalOutEasing>(t);
        case Ease::InOutSine: return Run<tweeny::easing::sinusoidalInOutEasing>(t);
        case Ease::InQuad: return Run<tweeny::easing::quadraticInEasing>(t);
        case Ease::OutQuad: return Run<tweeny::easing::quadraticOutEasing>(t);
        case Ease::InOutQuad: return Run<tweeny::easing::quadraticInOutEasing>(t);
        case Ease::InCubic: return Run<tweeny::easing::cubicInEasing>(t);
        case Ease::OutCubic: return Run<tweeny::easing::cubicOutEasing>(t);
        case Ease::InOutCubic: return Run<tweeny::easing::cubicInOutEasing>(t);
        case Ease::InQuart: return Run<tweeny::easing::quarticInEasing>(t);
        case Ease::OutQuart: return Run<tweeny::easing::quarticOutEasing>(t);
        case Ease::InOutQuart: return Run<tweeny::easing::quarticInOutEasing>(t);
        case Ease::InQuint: return Run<tweeny::easing::quinticInEasing>(t);
        case Ease::OutQuint: return Run<tweeny::easing::quinticOutEasing>(t);
        case Ease::InOutQuint: return Run<tweeny::easing::quinticInOutEasing>(t);
        case Ease::InExpo: return Run<tweeny::easing::exponentialInEasing>(t);
        case Ease::OutExpo: return Run<tweeny::easing::exponentialOutEasing>(t);
        case Ease::InOutExpo: return Run<tweeny::easing::exponentialInOutEasing>(t);
        case Ease::InCirc: return Run<tweeny::easing::circularInEasing>(t);
        case Ease::OutCirc: return Run<tweeny::easing::circularOutEasing>(t);
        case Ease::InOutCirc: return Run<tweeny::easing::circularInOutEasing>(t);
        case Ease::InBack: return Run<tweeny::easing::backInEasing>(t);
        case Ease::OutBack: return Run<tweeny::easing::backOutEasing>(t);
        case Ease::InOutBack: return Run<tweeny::easing::backInOutEasing>(t);
        case Ease::InElastic: return Run<tweeny::easing::elasticInEasing>(t);
        case Ease::OutElastic: return Run<tweeny::easing::elasticOutEasing>(t);
        case Ease::InOutElastic: return Run<tweeny::easing::elasticInOutEasing>(t);
        case Ease::InBounce: return Run<tweeny::easing::bounceInEasing>(t);
        case Ease::OutBounce: return Run<tweeny::easing::bounceOutEasing>(t);
        case Ease::InOutBounce: return Run<tweeny::easing::bounceInOutEasing>(t);
    }
    // Reached only by a value outside the enum, which then behaves as Linear.
    return t;
}

Curve::Curve(std::vector<Key> keys) : keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

float Curve::Evaluate(float t) const {
    // A curve without keys passes the time through unchanged, with no clamping.
    if (keys_.empty()) return t;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // Finds the first key later than t. The two checks above leave t strictly between the first
    // and last key, so both this key and the one before it exist.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& k1 = *it;
    const Key& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.f) return k1.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. For
    // Smooth points (0,0), (1,1), (2,0) at t = 0.5, the slopes are 1 and 0 and the result is 0.125
    // * 1 + 0.5 * 1 = 0.625.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// Neighbours are taken in the order given, since sorting happens later in the constructor, so the
// points should arrive in ascending time.
Curve Curve::Smooth(std::vector<std::pair<float, float>> points) {
    std::vector<Key> keys;
    for (size_t i = 0; i < points.size(); ++i) {
        float tangent = 0.f;
        if (points.size() > 1) {
            // An end point has one neighbour and uses itself as the other, which gives a one-sided
            // slope. A lone point keeps slope 0.
            size_t a = i == 0 ? 0 : i - 1, b = i + 1 < points.size() ? i + 1 : i;
            float dt = points[b].first - points[a].first;
            tangent = dt > 0 ? (points[b].second - points[a].second) / dt : 0.f;
        }
        keys.push_back({points[i].first, points[i].second, tangent, tangent});
    }
    return Curve(std::move(keys));
}

}  // namespace engine

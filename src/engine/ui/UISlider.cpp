/*
 * Turns pointer positions and arrow keys into a value between two bounds and draws the slider from
 * it. Both kinds of input end in SetValue, where Constrain limits the number and a change is
 * reported. Drawing reads the value back as a fraction, using the same half-height inset as the
 * press, so handle and pointer agree.
 */
#include "engine/ui/UISlider.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

// The bounds may be given in either order. NaN and infinity become the lower bound, because
// clamping would let NaN through.
float UISlider::Constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void UISlider::SetValueWithoutNotify(float v) { value_ = Constrain(v); }

void UISlider::SetValue(float v) {
    float next = Constrain(v);
    if (next == value_) return;
    value_ = next;
    // Calls a copy, so a handler may replace onValueChanged while it runs.
    if (auto fn = onValueChanged) fn(value_);
}

float UISlider::NormalizedValue() const {
    return maxValue == minValue ? 0.f : Clamp01((value_ - minValue) / (maxValue - minValue));
}

void UISlider::OnUIPointerDown(Vec2 canvas) {
    if (!interactable) return;
    UIEventSystem::SetSelectedObject(GetNode());
    Rect r = LocalRect();
    Vec2 local = ToCanvas().Inverse().Apply(canvas);
    float inset = std::fabs(r.h) * 0.5f;  // the handle's centre stops half a handle from each end
    float span = std::max(std::fabs(r.w) - 2.f * inset, 1.f);
    // In a rect 200 wide and 40 high the inset is 20 and the span 160, so a press 60 from the left
    // gives 40 / 160 = 0.25.
    float t = Clamp01((local.x - (r.x + inset)) / span);
    SetValue(Lerp(minValue, maxValue, t));
}

bool UISlider::OnUIKey(const KeyEvent& key) {
    if (!interactable || !key.down) return false;
    if (key.key != Key::Left && key.key != Key::Right) return false;
    // The fractional step keeps the range's sign, so Right heads for maxValue even if that is the
    // smaller bound.
    float step = wholeNumbers ? 1.f : (maxValue - minValue) * 0.1f;
    SetValue(value_ + (key.key == Key::Right ? step : -step));
    return true;
}

void UISlider::DrawUI(RenderContext& ctx, const Affine2& toCanvas) {
    Rect r = LocalRect();
    float w = std::fabs(r.w), h = std::fabs(r.h);
    Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    float inset = h * 0.5f;
    float hx = r.x + inset + (w - 2.f * inset) * NormalizedValue();
    Shape track = Shape::RoundedRect(c, {w - inset, trackHeight}, trackHeight * 0.5f, trackColor);
    ctx.DrawShape(track, toCanvas);
    float fillW = hx - (r.x + inset * 0.5f);
    if (fillW > 1.f) {
        Shape fill = Shape::RoundedRect({r.x + inset * 0.5f + fillW * 0.5f, c.y}, {fillW, trackHeight - 4.f},
                                        (trackHeight - 4.f) * 0.5f, interactable ? fillColor : Color(0.6f, 0.6f, 0.6f, 1));
        ctx.DrawShape(fill, toCanvas);
    }
    Shape handle = Shape::Circle({hx, c.y}, h * 0.42f, handleColor);
    handle.WithOutline(3.f);
    ctx.DrawShape(handle, toCanvas);
}

}  // namespace engine

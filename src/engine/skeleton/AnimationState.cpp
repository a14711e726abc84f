/*
 * Moves the play time of one animation forward and reports the events and ends it passes. Update
 * adds the step, then walks the passed range through FireEvents; Apply poses a skeleton from the
 * same time. Callbacks run inside Update and may switch animations, so it compares the current one
 * with the one it started on.
 */
#include "engine/skeleton/AnimationState.h"

#include <cmath>

namespace engine {

const Animation* AnimationState::SetAnimation(std::string_view name, bool loop) {
    const Animation* a = data_ ? data_->FindAnimation(name) : nullptr;
    if (!a) return nullptr;
    current_ = a;
    loop_ = loop;
    time_ = 0.f;
    return a;
}

void AnimationState::ClearTracks() {
    current_ = nullptr;
    loop_ = false;
    time_ = 0.f;
}

float AnimationState::AnimationTime() const {
    if (!current_) return 0.f;
    float d = current_->duration;
    if (d <= 0.f) return 0.f;
    if (loop_) return std::fmod(time_, d);
    return time_ < d ? time_ : d;
}

// The range is half-open, so a key on the border of two steps fires once, in the later one.
void AnimationState::FireEvents(float from, float to) {
    if (!onEvent || current_->events.empty()) return;
    for (const EventKey& e : current_->events)
        if (e.time >= from && e.time < to) onEvent(e);
}

void AnimationState::Update(float delta) {
    if (!current_) return;
    float step = delta * timeScale;
    // Written this way round to refuse NaN as well as zero and negative steps.
    if (!(step > 0.f)) return;
    const Animation* playing = current_;
    float d = playing->duration;
    float before = time_;
    time_ += step;
    if (d <= 0.f) {
        if (!loop_ && before <= 0.f && onComplete) onComplete(*playing);
        return;
    }
    if (loop_) {
        // Events and wraps of every cycle passed this frame (a long frame may pass several).
        double cycleStart = std::floor(before / d) * d;
        float from = before - float(cycleStart);
        float remaining = step;
        // With d 1, from 0.8 and a step of 1.5, this fires 0.8 to 1, 0 to 1, then 0 to 0.3, with
        // two completions.
        for (int guard = 0; remaining > 0.f && current_ == playing && guard < 64; ++guard) {
            float to = from + remaining;
            if (to < d) {
                FireEvents(from, to);
                break;
            }
            // The small extra lets a key exactly at the end fire despite the half-open range.
            FireEvents(from, d + 1e-6f);
            remaining -= d - from;
            from = 0.f;
            if (onComplete) onComplete(*playing);
        }
    } else if (before < d) {
        FireEvents(before, time_ >= d ? d + 1e-6f : time_);
        if (time_ >= d && current_ == playing && onComplete) onComplete(*playing);
    }
}

void AnimationState::Apply(Skeleton& skeleton) const {
    skeleton.SetToSetupPose();
    if (current_) skeleton.ApplyAnimation(*current_, AnimationTime());
    skeleton.UpdateWorldTransform();
}

}  // namespace engine

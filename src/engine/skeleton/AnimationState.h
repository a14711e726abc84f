#pragma once
// Plays one animation at a time (track 0) on a Skeleton. A new animation replaces the current
// one at once. Time advances by delta × timeScale; a loop wraps, a one-shot holds its last pose.

#include <functional>
#include <string>
#include <string_view>

#include "engine/skeleton/Skeleton.h"

namespace engine {

class AnimationState {
public:
    explicit AnimationState(SkeletonDataPtr data) : data_(std::move(data)) {}

    // Replaces track 0. Returns the animation, or null when the data has none of that name;
    // then the track is left as it was.
    const Animation* SetAnimation(std::string_view name, bool loop);
    void ClearTracks();

    void Update(float delta);
    // Sets the skeleton's bones and slots for the current time (setup pose first).
    void Apply(Skeleton& skeleton) const;

    const Animation* Current() const { return current_; }
    bool Loop() const { return loop_; }
    // Seconds since the animation started (not wrapped).
    float TrackTime() const { return time_; }
    // Where in the animation the pose is taken.
    float AnimationTime() const;
    bool IsComplete() const { return current_ && !loop_ && time_ >= current_->duration; }

    float timeScale = 1.f;

    // Called for every event key passed, and when a one-shot reaches its end or a loop wraps.
    std::function<void(const EventKey&)> onEvent;
    std::function<void(const Animation&)> onComplete;

private:
    void FireEvents(float from, float to);

    SkeletonDataPtr data_;
    const Animation* current_ = nullptr;
    bool loop_ = false;
    float time_ = 0.f;
};

}  // namespace engine

/*
 * Keeps the pose and animation state of one skeleton in step with its data: both are rebuilt
 * together or dropped together. Each frame needs Advance first, which only moves the state, then
 * Pose, which writes the state into the skeleton.
 */
#include "engine/skeleton/SkeletonInstance.h"

namespace engine {

void SkeletonInstance::SetData(SkeletonDataPtr data) {
    data_ = std::move(data);
    Initialize();
}

void SkeletonInstance::Initialize() {
    if (!data_) {
        skeleton_.reset();
        state_.reset();
        return;
    }
    float scaleX = 1.f, scaleY = 1.f;
    Color color;
    float timeScale = 1.f;
    if (skeleton_) {
        // Flip and fade belong to the object, not to the data: keep them across a data swap.
        scaleX = skeleton_->scaleX;
        scaleY = skeleton_->scaleY;
        color = skeleton_->color;
    }
    if (state_) timeScale = state_->timeScale;
    skeleton_ = std::make_unique<Skeleton>(data_);
    skeleton_->scaleX = scaleX;
    skeleton_->scaleY = scaleY;
    skeleton_->color = color;
    if (!initialSkin.empty()) skeleton_->SetSkin(initialSkin);
    state_ = std::make_unique<AnimationState>(data_);
    state_->timeScale = timeScale;
    // Poses at once, so the skeleton can be drawn before the first Advance.
    Pose();
}

void SkeletonInstance::Advance(float delta) {
    if (!state_) return;
    state_->Update(delta);
}

void SkeletonInstance::Pose() {
    if (!state_ || !skeleton_) return;
    state_->Apply(*skeleton_);
}

}  // namespace engine

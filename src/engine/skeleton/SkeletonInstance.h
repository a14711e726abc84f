#pragma once
// Data, pose and animation state of one skeleton, shared by the world component and the
// interface graphic. Replacing the data rebuilds pose and state (nothing points into the old data).

#include <memory>
#include <string>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

class SkeletonInstance {
public:
    SkeletonInstance() = default;
    explicit SkeletonInstance(SkeletonDataPtr data) { SetData(std::move(data)); }

    // Replaces the data and re-initialises (see Initialize). A null pointer leaves the instance
    // empty: it draws nothing and plays nothing.
    void SetData(SkeletonDataPtr data);
    // Clears the state and rebuilds the pose on the same data: no animation, setup pose,
    // `initialSkin` applied again, SetAttachment overrides forgotten. Flip, colour and the
    // state's time scale belong to the object and are kept.
    void Initialize();
    bool Valid() const { return skeleton_ != nullptr; }

    const SkeletonData* Data() const { return data_.get(); }
    const SkeletonDataPtr& DataPtr() const { return data_; }
    Skeleton* GetSkeleton() { return skeleton_.get(); }
    const Skeleton* GetSkeleton() const { return skeleton_.get(); }
    AnimationState* GetState() { return state_.get(); }
    const AnimationState* GetState() const { return state_.get(); }

    // Advances the state and poses the skeleton.
    void Advance(float delta);
    void Pose();

    // Skin to apply on (re)initialisation; empty = default skin only.
    std::string initialSkin;

private:
    SkeletonDataPtr data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
};

}  // namespace engine

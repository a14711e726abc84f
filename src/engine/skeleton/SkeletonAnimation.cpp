/*
 * Passes a world component's calls on to its skeleton instance: Update moves time on, LateUpdate
 * takes the pose, and Draw renders it at the node's transform.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/skeleton/SkeletonDraw.h"

namespace engine {

const Animation* SkeletonAnimation::SetAnimation(std::string_view name, bool loop) {
    AnimationState* state = GetState();
    // Null covers both a missing state and an unknown name.
    return state ? state->SetAnimation(name, loop) : nullptr;
}

bool SkeletonAnimation::SetSkin(std::string_view name) {
    Skeleton* s = GetSkeleton();
    return s && s->SetSkin(name);
}

void SkeletonAnimation::Update() { instance_.Advance(Time::deltaTime); }

void SkeletonAnimation::LateUpdate() { instance_.Pose(); }

void SkeletonAnimation::Draw(RenderContext& ctx) {
    if (const Skeleton* s = GetSkeleton(); s && GetNode()) DrawSkeleton(ctx, *s, GetNode()->LocalToWorld());
}

}  // namespace engine

#include "engine/skeleton/SkeletonGraphic.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/skeleton/SkeletonDraw.h"

namespace engine {

const Animation* SkeletonGraphic::SetAnimation(std::string_view name, bool loop) {
    AnimationState* state = GetState();
    return state ? state->SetAnimation(name, loop) : nullptr;
}

bool SkeletonGraphic::SetSkin(std::string_view name) {
    Skeleton* s = GetSkeleton();
    return s && s->SetSkin(name);
}

void SkeletonGraphic::Update() { instance_.Advance(Time::unscaledDeltaTime); }

void SkeletonGraphic::LateUpdate() { instance_.Pose(); }

void SkeletonGraphic::Draw(RenderContext& ctx) {
    if (const Skeleton* s = GetSkeleton(); s && GetNode()) DrawSkeleton(ctx, *s, GetNode()->LocalToWorld());
}

}  // namespace engine

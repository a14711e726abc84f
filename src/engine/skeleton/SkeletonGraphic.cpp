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

void SkeletonGraphic::DrawUI(RenderContext& ctx, const Affine2& toCanvas) {
    // The rig's root sits at the element's pivot; DrawSkeleton turns it upright in y-down space.
    if (const Skeleton* s = GetSkeleton())
        DrawSkeleton(ctx, *s, toCanvas * Affine2::TRS({0, 0}, 0, {canvasScale, canvasScale}));
}

}  // namespace engine

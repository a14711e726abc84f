#pragma once
// The drawing step of a posed skeleton: every slot's attachment in draw order, tinted by slot
// and skeleton colour. Posing never depends on it.

#include "engine/Math.h"
#include "engine/render/Drawable.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

// `ownerToView` maps the owner's local space (where the skeleton's root sits at the origin,
// y up) to the context's units. In a y-down context (interface) the rig is flipped upright.
void DrawSkeleton(RenderContext& ctx, const Skeleton& skeleton, const Affine2& ownerToView);

}  // namespace engine

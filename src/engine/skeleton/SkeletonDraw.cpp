/*
 * Draws a posed skeleton by chaining matrices: owner to view, skeleton root, then the world matrix
 * of each slot's bone. A fully transparent skeleton or slot is skipped before any shape is sent.
 */
#include "engine/skeleton/SkeletonDraw.h"

namespace engine {

void DrawSkeleton(RenderContext& ctx, const Skeleton& skeleton, const Affine2& ownerToView) {
    Color tint = skeleton.color;
    if (tint.a <= 0.f) return;
    Affine2 root = ownerToView * skeleton.RootTransform();
    // Multiplied on the right, so the mirror acts on rig coordinates before the root transform and
    // the root's position stays put.
    if (!ctx.yUp) root = root * Affine2::TRS({0, 0}, 0, {1, -1});
    const auto& slotData = skeleton.Data().Slots();
    const auto& bones = skeleton.Bones();
    const auto& slots = skeleton.Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        const Skeleton::Slot& slot = slots[i];
        if (!slot.attachment) continue;
        Color c = tint * slot.color;
        if (c.a <= 0.f) continue;
        Affine2 toView = root * bones[size_t(slotData[i].bone)].world;
        for (const Shape& shape : slot.attachment->parts) {
            if (slot.white > 0.f) {
                // Works on a copy because attachments belong to data shared by every instance.
                Shape lit = shape;
                lit.fill = lit.fill.Shade(slot.white);
                if (lit.gradientBottom) lit.gradientBottom = lit.gradientBottom->Shade(slot.white);
                lit.outlineColor = lit.outlineColor.Shade(slot.white * 0.5f);
                ctx.DrawShape(lit, toView, c);
            } else {
                ctx.DrawShape(shape, toView, c);
            }
        }
    }
}

}  // namespace engine

#pragma once
// One posed instance of a SkeletonData: bone transforms, slot attachments and colours, the
// selected skin, and the whole-skeleton x-scale and colour.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Skeleton {
public:
    struct Bone {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local, this frame
        Affine2 world;  // rig space (before the skeleton's own scale and flip)
        // The turn and scale of the local transform, kept with the rotation and scales (bit
        // for bit) they were made from: a bone that keeps its pose pays no sine and cosine.
        float turn[4] = {};
        uint32_t turnOf[3] = {};
        bool turnKept = false;
    };
    struct Slot {
        const Attachment* attachment = nullptr;  // shown this frame
        const Attachment* base = nullptr;        // setup or SetAttachment; animations override per frame
        Color color;
        float white = 0.f;  // mix of every fill towards white (hit flash)
    };

    explicit Skeleton(SkeletonDataPtr data);

    const SkeletonData& Data() const { return *data_; }
    const SkeletonDataPtr& DataPtr() const { return data_; }

    // Bones and slot colours back to the setup pose; slot attachments to their base ones.
    void SetToSetupPose();
    // Forgets SetAttachment overrides: every slot back to the default attachment of the skin.
    void ResetAttachments();
    void UpdateWorldTransform();

    // Skin by name; attachments missing from it fall back to the "default" skin. Returns false
    // (and keeps the current skin) when the data has no such skin.
    bool SetSkin(std::string_view name);
    const std::string& SkinName() const { return skinName_; }
    // Sets the base attachment of a slot ("" hides it). False when slot or attachment is unknown.
    bool SetAttachment(std::string_view slot, const std::string& attachment);
    const Attachment* FindAttachment(int slot, const std::string& name) const;

    // Pose for one animation at a time (already wrapped or clamped by the caller).
    void ApplyAnimation(const Animation& animation, float time);

    std::vector<Bone>& Bones() { return bones_; }
    const std::vector<Bone>& Bones() const { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    const std::vector<Slot>& Slots() const { return slots_; }
    const Bone* FindBone(std::string_view name) const;

    // Flip (the art faces right at x-scale 1) and whole-skeleton tint; alpha fades everything.
    float scaleX = 1.f;
    float scaleY = 1.f;
    Color color;

    // Rig space → the owner's local space: data scale, x-scale and y-scale.
    Affine2 RootTransform() const;

private:
    SkeletonDataPtr data_;
    const Skin* skin_ = nullptr;
    std::string skinName_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
};

}  // namespace engine

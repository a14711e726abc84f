/*
 * Turns a rig's shared data into one posed instance. A frame starts from SetToSetupPose,
 * ApplyAnimation then overwrites the channels its timelines drive, and UpdateWorldTransform last
 * turns the local values into matrices; a channel without a timeline keeps what it held, which is
 * why the setup pose comes first. Each slot holds a lasting base attachment and the one shown now,
 * so an animation can swap the picture without losing the base.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine {

// Null data is replaced by an empty rig, so the other methods use data_ unchecked.
// ResetAttachments must run before SetToSetupPose, which copies each slot's base into its shown
// attachment.
Skeleton::Skeleton(SkeletonDataPtr data) : data_(std::move(data)) {
    if (!data_) data_ = std::make_shared<SkeletonData>();
    bones_.resize(data_->Bones().size());
    slots_.resize(data_->Slots().size());
    ResetAttachments();
    SetToSetupPose();
    UpdateWorldTransform();
}

// Looks in the selected skin, then in the default one unless that was the skin just searched. The
// result points into the shared data that data_ keeps alive; null means an empty or unknown name.
const Attachment* Skeleton::FindAttachment(int slot, const std::string& name) const {
    if (name.empty()) return nullptr;
    if (skin_)
        if (const Attachment* a = skin_->Find(slot, name)) return a;
    if (const Skin* def = data_->DefaultSkin(); def && def != skin_) return def->Find(slot, name);
    return nullptr;
}

void Skeleton::ResetAttachments() {
    const auto& slotData = data_->Slots();
    // Changes the base only; the shown attachment follows when SetToSetupPose or SetSkin copies
    // it.
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].base = FindAttachment(int(i), slotData[i].attachment);
}

void Skeleton::SetToSetupPose() {
    const auto& boneData = data_->Bones();
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = boneData[i];
        Bone& b = bones_[i];
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
    }
    const auto& slotData = data_->Slots();
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].color = slotData[i].color;
        slots_[i].white = 0.f;
        slots_[i].attachment = slots_[i].base;
    }
}

void Skeleton::UpdateWorldTransform() {
    const auto& boneData = data_->Bones();
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        // Compared as bits, not as floats: 0 and -0 then count as different, and a NaN matches
        // itself instead of forcing a rebuild on each call.
        const float made[3] = {b.rotation, b.scaleX, b.scaleY};
        uint32_t of[3];
        std::memcpy(of, made, sizeof of);
        if (!b.turnKept || !std::equal(of, of + 3, b.turnOf)) {
            const Affine2 m = Affine2::TRS({}, b.rotation, {b.scaleX, b.scaleY});
            b.turn[0] = m.a, b.turn[1] = m.b, b.turn[2] = m.c, b.turn[3] = m.d;
            std::copy(of, of + 3, b.turnOf);
            b.turnKept = true;
        }
        // As Affine2::TRS makes it: the turn and scale, then the place as it is.
        const Affine2 local{b.turn[0], b.turn[1], b.turn[2], b.turn[3], b.x, b.y};
        int parent = boneData[i].parent;
        // Relies on a parent having a lower index than its child, so that its world matrix is
        // already the new one when it is read here.
        b.world = parent >= 0 ? bones_[size_t(parent)].world * local : local;
    }
}

// The new skin shows at once, without waiting for the next setup pose. Overrides from
// SetAttachment are lost, so make them after choosing the skin.
bool Skeleton::SetSkin(std::string_view name) {
    const Skin* s = data_->FindSkin(name);
    if (!s) return false;
    skin_ = s;
    skinName_ = std::string(name);
    ResetAttachments();
    for (auto& slot : slots_) slot.attachment = slot.base;
    return true;
}

bool Skeleton::SetAttachment(std::string_view slotName, const std::string& attachment) {
    int slot = data_->FindSlot(slotName);
    if (slot < 0) return false;
    // Null is an accepted result only for an empty name. Writing both fields below shows the
    // change now and lets it outlast SetToSetupPose.
    const Attachment* a = FindAttachment(slot, attachment);
    if (!attachment.empty() && !a) return false;
    slots_[size_t(slot)].base = a;
    slots_[size_t(slot)].attachment = a;
    return true;
}

// The bone's world matrix is as fresh as the last UpdateWorldTransform.
const Skeleton::Bone* Skeleton::FindBone(std::string_view name) const {
    int i = data_->FindBone(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

Affine2 Skeleton::RootTransform() const {
    float s = data_->Scale();
    // A negative scaleX mirrors the rig: data scale 0.01 with scaleX -1 gives (-0.01, 0.01).
    return Affine2::TRS({0, 0}, 0, {s * scaleX, s * scaleY});
}

namespace {

// Index of the last key at or before t (keys sorted, non-empty); -1 before the first.
template <class K> int KeyBefore(const std::vector<K>& keys, float t) {
    if (t < keys.front().time) return -1;
    // Linear scan is faster than binary search for the handful of keys a timeline has.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    // Of keys sharing a time the last wins: with keys at 0, 0.5 and 0.5, t = 0.5 gives 2.
    return int(i);
}

// Needs a key after i, which callers check first. The earlier key's curve shapes the way to the
// next: keys at 1 and 3 with t = 1.5 hand 0.25 to that curve.
template <class K> float Blend(const std::vector<K>& keys, int i, float t) {
    const K& a = keys[size_t(i)];
    const K& b = keys[size_t(i) + 1];
    float span = b.time - a.time;
    if (span <= 0.f) return 1.f;
    return a.curve.Apply(std::clamp((t - a.time) / span, 0.f, 1.f));
}

// Holds the first value before the first key and the last value after the last. Between 10 at 0 s
// and 30 at 2 s, a blend of 0.25 gives 15.
float SampleFloat(const std::vector<FloatKey>& keys, float t) {
    int i = KeyBefore(keys, t);
    if (i < 0) return keys.front().value;
    if (size_t(i) + 1 >= keys.size()) return keys[size_t(i)].value;
    return Lerp(keys[size_t(i)].value, keys[size_t(i) + 1].value, Blend(keys, i, t));
}

Vec2 SampleVec(const std::vector<Vec2Key>& keys, float t) {
    int i = KeyBefore(keys, t);
    if (i < 0) return keys.front().value;
    if (size_t(i) + 1 >= keys.size()) return keys[size_t(i)].value;
    return Vec2::Lerp(keys[size_t(i)].value, keys[size_t(i) + 1].value, Blend(keys, i, t));
}

void SampleColor(const std::vector<ColorKey>& keys, float t, Color& color, float& white) {
    int i = KeyBefore(keys, t);
    // Both ends hold a key's colour unblended; a timeline with one key always ends here.
    if (i < 0 || size_t(i) + 1 >= keys.size()) {
        const ColorKey& k = keys[i < 0 ? 0 : size_t(i)];
        color = k.value;
        white = k.white;
        return;
    }
    float u = Blend(keys, i, t);
    color = Color::Lerp(keys[size_t(i)].value, keys[size_t(i) + 1].value, u);
    white = Lerp(keys[size_t(i)].white, keys[size_t(i) + 1].white, u);
}

}  // namespace

// Values are built from the setup data, not from the current pose, so applying the same time twice
// adds nothing up. World matrices stay as they were until UpdateWorldTransform runs.
void Skeleton::ApplyAnimation(const Animation& animation, float time) {
    const auto& boneData = data_->Bones();
    for (const BoneTimeline& tl : animation.bones) {
        if (tl.bone < 0 || size_t(tl.bone) >= bones_.size()) continue;
        Bone& b = bones_[size_t(tl.bone)];
        const BoneData& d = boneData[size_t(tl.bone)];
        switch (tl.type) {
            case BoneTimeline::Type::Rotate:
                // A setup rotation of 30 with a sampled -10 gives 20.
                if (!tl.rotate.empty()) b.rotation = d.rotation + SampleFloat(tl.rotate, time);
                break;
            case BoneTimeline::Type::Translate:
                if (!tl.vec.empty()) {
                    Vec2 v = SampleVec(tl.vec, time);
                    b.x = d.x + v.x;
                    b.y = d.y + v.y;
                }
                break;
            case BoneTimeline::Type::Scale:
                if (!tl.vec.empty()) {
                    Vec2 v = SampleVec(tl.vec, time);
                    // Scale multiplies, so a key of 1 leaves the setup size: setup 2 with key 0.5
                    // gives 1.
                    b.scaleX = d.scaleX * v.x;
                    b.scaleY = d.scaleY * v.y;
                }
                break;
        }
    }
    const auto& slotData = data_->Slots();
    for (const SlotColorTimeline& tl : animation.colors) {
        if (tl.slot < 0 || size_t(tl.slot) >= slots_.size() || tl.keys.empty()) continue;
        Color c;
        float white = 0.f;
        SampleColor(tl.keys, time, c, white);
        slots_[size_t(tl.slot)].color = slotData[size_t(tl.slot)].color * c;
        slots_[size_t(tl.slot)].white = white;
    }
    for (const SlotAttachmentTimeline& tl : animation.attachments) {
        if (tl.slot < 0 || size_t(tl.slot) >= slots_.size() || tl.keys.empty()) continue;
        int i = KeyBefore(tl.keys, time);
        if (i < 0) continue;  // before the first key the slot keeps its base attachment
        // An empty or unknown name hides the slot. The base is left alone, so the next
        // SetToSetupPose brings it back.
        slots_[size_t(tl.slot)].attachment = FindAttachment(tl.slot, tl.keys[size_t(i)].name);
    }
}

}  // namespace engine

#pragma once
// Skeleton data: the shared, read-only description of a rig (bones, slots, skins of shape
// attachments, key-framed animations). Loaded once per file and shared by every instance, or
// built in code. Instances (Skeleton, AnimationState) never modify it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/render/Shape.h"

namespace engine {

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for the root
    float x = 0.f, y = 0.f;
    float rotation = 0.f;  // degrees, counter-clockwise
    float scaleX = 1.f, scaleY = 1.f;
    float length = 0.f;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // default attachment name; empty = none
    Color color;
};

// Vector shapes in the bone's space (rig units), drawn in list order.
struct Attachment {
    std::vector<Shape> parts;
};

// A skin maps (slot, attachment name) to an attachment.
struct Skin {
    std::string name;
    std::vector<std::unordered_map<std::string, Attachment>> bySlot;  // index = slot
    const Attachment* Find(int slot, const std::string& name) const;
};

// How a key moves towards the next one.
struct KeyCurve {
    enum class Type { Linear, Stepped, Bezier, Eased };
    Type type = Type::Linear;
    float cx1 = 0.f, cy1 = 0.f, cx2 = 1.f, cy2 = 1.f;  // bezier handles, in 0..1
    Ease ease = Ease::Linear;
    // Progress 0..1 between this key and the next → blended amount.
    float Apply(float t) const;
};

struct FloatKey {
    float time = 0.f;
    float value = 0.f;
    KeyCurve curve;
};
struct Vec2Key {
    float time = 0.f;
    Vec2 value;
    KeyCurve curve;
};
struct ColorKey {
    float time = 0.f;
    Color value;
    float white = 0.f;  // 0..1 towards white: the hit flash
    KeyCurve curve;
};
struct AttachmentKey {
    float time = 0.f;
    std::string name;  // empty = no attachment
};

// Bone values are relative to the setup pose: rotation adds, translation adds, scale multiplies.
struct BoneTimeline {
    enum class Type { Rotate, Translate, Scale };
    int bone = 0;
    Type type = Type::Rotate;
    std::vector<FloatKey> rotate;
    std::vector<Vec2Key> vec;
};
struct SlotColorTimeline {
    int slot = 0;
    std::vector<ColorKey> keys;  // replaces the slot colour (multiplied by the setup colour)
};
struct SlotAttachmentTimeline {
    int slot = 0;
    std::vector<AttachmentKey> keys;
};
struct EventKey {
    float time = 0.f;
    std::string name;
};

struct Animation {
    std::string name;
    float duration = 0.f;
    std::vector<BoneTimeline> bones;
    std::vector<SlotColorTimeline> colors;
    std::vector<SlotAttachmentTimeline> attachments;
    std::vector<EventKey> events;  // sorted by time
};

class SkeletonData {
public:
    // --- building (loader and code) ------------------------------------------------
    // Returns the index of the new bone; parent must already exist ("" for the root).
    int AddBone(BoneData bone);
    int AddBone(const std::string& name, const std::string& parent, float x, float y, float rotation = 0.f,
                float length = 0.f);
    int AddSlot(const std::string& name, const std::string& bone, const std::string& attachment = {},
                Color color = {});
    // Creates the skin when missing ("default" is the fallback skin of every look-up).
    Skin& GetOrAddSkin(const std::string& name);
    void SetAttachment(const std::string& skin, int slot, const std::string& name, Attachment attachment);
    Animation& AddAnimation(Animation animation);
    // Duration becomes the time of the last key when the animation has none set.
    static void FitDuration(Animation& animation);

    // --- queries ---------------------------------------------------------------------
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // World units per rig unit (rigs are authored in pixel-like units).
    float Scale() const { return scale_; }
    void SetScale(float s) { scale_ = s; }

    const std::vector<BoneData>& Bones() const { return bones_; }
    const std::vector<SlotData>& Slots() const { return slots_; }
    const std::vector<Skin>& Skins() const { return skins_; }
    const std::vector<Animation>& Animations() const { return animations_; }
    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Skin* DefaultSkin() const { return FindSkin("default"); }
    const Animation* FindAnimation(std::string_view name) const;

private:
    std::string name_;
    float scale_ = 1.f;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<Skin> skins_;
    std::vector<Animation> animations_;
    std::unordered_map<std::string, int> boneIndex_, slotIndex_, animationIndex_;
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

// Outcome of a load: data, or a message naming the file and the field at fault.
struct SkeletonLoadResult {
    SkeletonDataPtr data;
    std::string error;
    explicit operator bool() const { return data != nullptr; }
};

class SkeletonLoader {
public:
    // Parses JSON text; `file` only names the source in error messages.
    static SkeletonLoadResult Parse(std::string_view text, const std::string& file);
    // Loads `path` relative to the asset folder (or absolute), once: later calls share the data.
    // Failures are not cached, so a fixed file loads on the next call.
    static SkeletonLoadResult Load(const std::string& path);
    static void ClearCache();
    static std::string ResolvePath(const std::string& path);

    // "#RRGGBB" or "#RRGGBBAA".
    static std::optional<Color> ParseColor(std::string_view text);
    static std::optional<Ease> ParseEase(std::string_view name);
};

}  // namespace engine

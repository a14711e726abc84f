/*
 * Builds the shared rig data (bones, slots, skins, animations) through the Add and Set calls, and
 * loads it from JSON with the same calls. Load looks in a cache, reads the file and hands the text
 * to Parse, which reads bones, slots, skins and animations in that order because the later parts
 * look up names added by earlier ones. Names turn into indices on the way, with -1 for not found.
 * One Reader goes through the whole parse and keeps the first error; a step that returns false
 * ends it, so a half-built rig is not handed out.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/Assets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

using nlohmann::json;

// --- data ----------------------------------------------------------------------------

const Attachment* Skin::Find(int slot, const std::string& name) const {
    // bySlot may be shorter than the rig's slot list, or empty, because it grows only when
    // SetAttachment stores something in this skin.
    if (slot < 0 || slot >= int(bySlot.size())) return nullptr;
    auto it = bySlot[size_t(slot)].find(name);
    return it == bySlot[size_t(slot)].end() ? nullptr : &it->second;
}

namespace {
// Cubic bezier from (0,0) to (1,1): solve x(s) = t for s, return y(s).
float BezierY(float t, float x1, float y1, float x2, float y2) {
    // One coordinate of the curve at s. The end points are fixed at 0 and 1, so the first term
    // drops out and the last is plain s cubed.
    auto coord = [](float s, float p1, float p2) {
        float u = 1.f - s;
        return 3.f * u * u * s * p1 + 3.f * u * s * s * p2 + s * s * s;
    };
    // Bisection for the s whose x is t, with t itself as the first guess. It relies on x rising
    // with s, which holds while x1 and x2 lie in 0..1. For x1 0.42, x2 0.58 and t 0.25 the first x
    // is about 0.274, too far, so hi becomes 0.25 and s 0.125. It stops once x is within 1e-4, or
    // after 12 rounds.
    float lo = 0.f, hi = 1.f, s = t;
    for (int i = 0; i < 12; ++i) {
        float x = coord(s, x1, x2);
        if (std::fabs(x - t) < 1e-4f) break;
        if (x < t) lo = s; else hi = s;
        s = 0.5f * (lo + hi);
    }
    return coord(s, y1, y2);
}
}  // namespace

// Turns the fraction of the way from a key to the next into the fraction used to blend their
// values. The curve of the left key of the pair decides.
float KeyCurve::Apply(float t) const {
    switch (type) {
        case Type::Linear: return t;
        // Holds the left key's value for the whole span; the next value appears when sampling
        // reaches that key's own time.
        case Type::Stepped: return 0.f;
        case Type::Bezier: return BezierY(t, cx1, cy1, cx2, cy2);
        case Type::Eased: return EaseValue(ease, t);
    }
    return t;
}

// The index is the place in the list and stays fixed, as bones are only appended. A bone has to be
// added after its parent, because Skeleton computes world matrices in one pass over this list. A
// repeated name adds a second bone and points the lookup at it.
int SkeletonData::AddBone(BoneData bone) {
    int index = int(bones_.size());
    // Has to read the name before the move below takes it away.
    boneIndex_[bone.name] = index;
    bones_.push_back(std::move(bone));
    return index;
}

int SkeletonData::AddBone(const std::string& name, const std::string& parent, float x, float y, float rotation,
                          float length) {
    BoneData b;
    b.name = name;
    // The parent must have been added already; an unknown name gives -1, the same as no parent,
    // and makes the bone a root.
    b.parent = parent.empty() ? -1 : FindBone(parent);
    b.x = x;
    b.y = y;
    b.rotation = rotation;
    b.length = length;
    return AddBone(std::move(b));
}

int SkeletonData::AddSlot(const std::string& name, const std::string& bone, const std::string& attachment,
                          Color color) {
    SlotData s;
    s.name = name;
    // An unknown bone name puts the slot on bone 0, so the stored index is not negative.
    s.bone = std::max(0, FindBone(bone));
    s.attachment = attachment;
    s.color = color;
    int index = int(slots_.size());
    slotIndex_[name] = index;
    slots_.push_back(std::move(s));
    return index;
}

// A new skin starts with no slot entries; SetAttachment makes room for them when needed.
Skin& SkeletonData::GetOrAddSkin(const std::string& name) {
    for (auto& s : skins_)
        if (s.name == name) return s;
    skins_.push_back(Skin{name, {}});
    return skins_.back();
}

void SkeletonData::SetAttachment(const std::string& skin, int slot, const std::string& name, Attachment attachment) {
    // An index such as the -1 from a failed FindSlot is ignored, and no skin is created for it.
    if (slot < 0 || slot >= int(slots_.size())) return;
    Skin& s = GetOrAddSkin(skin);
    // Sized to the slots known now, so slots added later need another call before this skin has
    // entries for them.
    if (s.bySlot.size() < slots_.size()) s.bySlot.resize(slots_.size());
    // An attachment of the same name in this slot is replaced.
    s.bySlot[size_t(slot)][name] = std::move(attachment);
}

void SkeletonData::FitDuration(Animation& a) {
    // A duration that was given is kept, even when keys lie beyond it.
    if (a.duration > 0.f) return;
    float end = 0.f;
    for (auto& t : a.bones) {
        // The last key is taken as the latest, which needs the keys of a timeline sorted by time.
        // Events are looked at one by one below because they are sorted only afterwards. A last
        // rotate key at 0.8 and an event at 1.2 give a duration of 1.2.
        if (!t.rotate.empty()) end = std::max(end, t.rotate.back().time);
        if (!t.vec.empty()) end = std::max(end, t.vec.back().time);
    }
    for (auto& t : a.colors)
        if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
    for (auto& t : a.attachments)
        if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
    for (auto& e : a.events) end = std::max(end, e.time);
    a.duration = end;
}

Animation& SkeletonData::AddAnimation(Animation animation) {
    FitDuration(animation);
    // Playback fires events in list order, so the list must follow time. The stable sort keeps
    // events with equal times in the order they were given.
    std::stable_sort(animation.events.begin(), animation.events.end(),
                     [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
    auto it = animationIndex_.find(animation.name);
    if (it != animationIndex_.end()) {
        // An animation with a known name takes over the old one's place, so the index stored for
        // the name stays right.
        animations_[size_t(it->second)] = std::move(animation);
        return animations_[size_t(it->second)];
    }
    // Stored before the push, which moves the name out of animation.
    animationIndex_[animation.name] = int(animations_.size());
    animations_.push_back(std::move(animation));
    return animations_.back();
}

int SkeletonData::FindBone(std::string_view name) const {
    auto it = boneIndex_.find(std::string(name));
    return it == boneIndex_.end() ? -1 : it->second;
}

int SkeletonData::FindSlot(std::string_view name) const {
    auto it = slotIndex_.find(std::string(name));
    return it == slotIndex_.end() ? -1 : it->second;
}

const Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (auto& s : skins_)
        if (s.name == name) return &s;
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    auto it = animationIndex_.find(std::string(name));
    return it == animationIndex_.end() ? nullptr : &animations_[size_t(it->second)];
}

// --- colours and eases ------------------------------------------------------------------

std::optional<Color> SkeletonLoader::ParseColor(std::string_view text) {
    // Seven characters are # and RRGGBB, nine add two digits of alpha; short forms such as #fff
    // are refused.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        // Shifts in one hex digit at a time. Eight digits fill the 32 bits exactly, so nothing
        // overflows.
        v = v * 16 + uint32_t(d);
    }
    if (text.size() == 7) return Color::Hex(v);
    // The lowest byte is alpha: #ff880080 splits into colour 0xff8800 and 0x80 / 255, about 0.5.
    return Color::Hex(v >> 8, float(v & 0xFF) / 255.f);
}

std::optional<Ease> SkeletonLoader::ParseEase(std::string_view name) {
    // The count must match the list: a smaller number does not compile, a larger one leaves
    // entries with an empty name that an empty text would match. Names are compared with exact
    // case.
    static const std::array<std::pair<std::string_view, Ease>, 31> kNames{{
        {"Linear", Ease::Linear},       {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},     {"OutQuart", Ease::OutQuart},
        {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},     {"OutQuint", Ease::OutQuint},
        {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},       {"OutExpo", Ease::OutExpo},
        {"InOutExpo", Ease::InOutExpo}, {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
        {"InOutCirc", Ease::InOutCirc}, {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack}, {"InElastic", Ease::InElastic},   {"OutElastic", Ease::OutElastic},
        {"InOutElastic", Ease::InOutElastic}, {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce},
        {"InOutBounce", Ease::InOutBounce},
    }};
    for (auto& [n, e] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

// --- JSON loading -------------------------------------------------------------------------

namespace {

// Carries the file name and the first error; every reader stops at the first fault.
struct Reader {
    std::string file;
    // Empty as long as nothing has failed.
    std::string error;

    // Returns false so that a reader can report and stop in one statement. Later calls leave the
    // first message in place, which reads like "hero.json: bones[2].name is missing".
    bool Fail(const std::string& field, const std::string& what) {
        if (error.empty()) error = file + ": " + field + " " + what;
        return false;
    }
    // A missing optional field leaves out as it was, so the caller's starting value is the
    // default. A field that is present with the wrong type, null included, fails even when it is
    // optional.
    bool Number(const json& obj, const std::string& path, const char* key, float& out, bool required = false) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(path + "." + key, "is missing") : true;
        if (!it->is_number()) return Fail(path + "." + key, "must be a number");
        double v = it->get<double>();
        if (!std::isfinite(v)) return Fail(path + "." + key, "must be a finite number");
        out = float(v);
        return true;
    }
    bool String(const json& obj, const std::string& path, const char* key, std::string& out, bool required = false) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(path + "." + key, "is missing") : true;
        if (!it->is_string()) return Fail(path + "." + key, "must be a string");
        out = it->get<std::string>();
        return true;
    }
    // As with Number, a missing field keeps the caller's colour.
    bool ColorField(const json& obj, const std::string& path, const char* key, Color& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_string()) return Fail(path + "." + key, "must be a colour text like \"#ff8800\"");
        auto c = SkeletonLoader::ParseColor(it->get<std::string>());
        if (!c) return Fail(path + "." + key, "'" + it->get<std::string>() + "' is not a colour (#RRGGBB or #RRGGBBAA)");
        out = *c;
        return true;
    }
    // Without a "curve" field the key keeps the KeyCurve it was made with. An array means bezier
    // handles and a text means a named curve.
    bool Curve(const json& key, const std::string& path, KeyCurve& out) {
        auto it = key.find("curve");
        if (it == key.end()) return true;
        const std::string field = path + ".curve";
        if (it->is_array()) {
            if (it->size() != 4) return Fail(field, "must be four numbers [cx1, cy1, cx2, cy2]");
            float v[4];
            for (size_t i = 0; i < 4; ++i) {
                if (!(*it)[i].is_number()) return Fail(field, "must be four numbers [cx1, cy1, cx2, cy2]");
                v[i] = (*it)[i].get<float>();
            }
            // Handles with x in 0..1 keep the curve from turning back in x, which the search in
            // BezierY depends on. The y values are free, so a curve may overshoot its keys.
            if (v[0] < 0 || v[0] > 1 || v[2] < 0 || v[2] > 1) return Fail(field, "handle x values must lie in 0..1");
            out.type = KeyCurve::Type::Bezier;
            out.cx1 = v[0]; out.cy1 = v[1]; out.cx2 = v[2]; out.cy2 = v[3];
            return true;
        }
        if (!it->is_string()) return Fail(field, "must be \"linear\", \"stepped\", an ease name or four numbers");
        std::string name = it->get<std::string>();
        // The lower-case names are handled here, before ParseEase, whose table spells its names
        // with capitals.
        if (name == "linear") { out.type = KeyCurve::Type::Linear; return true; }
        if (name == "stepped") { out.type = KeyCurve::Type::Stepped; return true; }
        if (auto e = SkeletonLoader::ParseEase(name)) {
            out.type = KeyCurve::Type::Eased;
            out.ease = *e;
            return true;
        }
        return Fail(field, "'" + name + "' is not a curve (linear, stepped, an ease such as InOutSine, or [cx1, cy1, cx2, cy2])");
    }
    // Common to every key: an object with a non-negative time not before the previous key.
    bool KeyStart(const json& key, const std::string& path, float& time, float previous) {
        if (!key.is_object()) return Fail(path, "must be an object");
        // A key without a time counts as 0, so it passes as a first key but fails after a key with
        // a later time.
        time = 0.f;
        if (!Number(key, path, "time", time)) return false;
        if (time < 0.f) return Fail(path + ".time", "must not be negative");
        // Equal times are allowed and make a sudden jump: from that time on, sampling uses the
        // later of the two keys.
        if (time < previous) return Fail(path + ".time", "is earlier than the key before it");
        return true;
    }
};

bool ReadShape(Reader& r, const json& j, const std::string& path, Shape& s) {
    try {
        // ShapeFromJson reports faults by exception; the catch turns them into a Reader error that
        // carries the path of the shape.
        s = ShapeFromJson(j);
    } catch (const std::exception& e) {
        return r.Fail(path, e.what());
    }
    return true;
}

// Bones are the one required part. They are added in file order, and each parent must already be
// known, which gives the parent-before-child order that Skeleton needs.
bool ReadBones(Reader& r, const json& root, SkeletonData& d) {
    auto it = root.find("bones");
    if (it == root.end()) return r.Fail("bones", "is missing");
    if (!it->is_array() || it->empty()) return r.Fail("bones", "must be a non-empty list");
    for (size_t i = 0; i < it->size(); ++i) {
        const json& b = (*it)[i];
        const std::string path = "bones[" + std::to_string(i) + "]";
        if (!b.is_object()) return r.Fail(path, "must be an object");
        BoneData bone;
        if (!r.String(b, path, "name", bone.name, true)) return false;
        if (bone.name.empty()) return r.Fail(path + ".name", "must not be empty");
        // Refused here because AddBone would accept it and lead the name to the newer bone.
        if (d.FindBone(bone.name) >= 0) return r.Fail(path + ".name", "'" + bone.name + "' is used twice");
        std::string parent;
        if (!r.String(b, path, "parent", parent)) return false;
        if (!parent.empty()) {
            // The bone itself is not added yet, so naming itself as parent fails too, as does any
            // parent on the first bone.
            bone.parent = d.FindBone(parent);
            if (bone.parent < 0) return r.Fail(path + ".parent", "'" + parent + "' is not a bone listed before it");
        } else if (i > 0) {
            // Leaves bone 0 as the single root of a loaded rig.
            return r.Fail(path + ".parent", "is missing (only the first bone is the root)");
        }
        // Fields that are missing keep the defaults of BoneData.
        if (!r.Number(b, path, "x", bone.x) || !r.Number(b, path, "y", bone.y) ||
            !r.Number(b, path, "rotation", bone.rotation) || !r.Number(b, path, "scaleX", bone.scaleX) ||
            !r.Number(b, path, "scaleY", bone.scaleY) || !r.Number(b, path, "length", bone.length))
            return false;
        d.AddBone(std::move(bone));
    }
    return true;
}

// Slots are optional, and their place in the list becomes the index that skins and timelines
// store.
bool ReadSlots(Reader& r, const json& root, SkeletonData& d) {
    auto it = root.find("slots");
    if (it == root.end()) return true;
    if (!it->is_array()) return r.Fail("slots", "must be a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const json& s = (*it)[i];
        const std::string path = "slots[" + std::to_string(i) + "]";
        if (!s.is_object()) return r.Fail(path, "must be an object");
        std::string name, bone, attachment;
        Color color;
        if (!r.String(s, path, "name", name, true) || !r.String(s, path, "bone", bone, true)) return false;
        if (name.empty()) return r.Fail(path + ".name", "must not be empty");
        if (d.FindSlot(name) >= 0) return r.Fail(path + ".name", "'" + name + "' is used twice");
        // Checked before AddSlot, which would quietly use bone 0 instead.
        if (d.FindBone(bone) < 0) return r.Fail(path + ".bone", "'" + bone + "' is not a bone");
        // The attachment name cannot be checked yet, as skins are read later. A name that no skin
        // knows leaves the slot empty when a Skeleton looks it up.
        if (!r.String(s, path, "attachment", attachment) || !r.ColorField(s, path, "color", color)) return false;
        d.AddSlot(name, bone, attachment, color);
    }
    return true;
}

bool ReadSkins(Reader& r, const json& root, SkeletonData& d) {
    auto it = root.find("skins");
    if (it == root.end()) return true;
    if (!it->is_object()) return r.Fail("skins", "must be an object of skin name → slots");
    for (auto& [skinName, slots] : it->items()) {
        const std::string skinPath = "skins." + skinName;
        if (!slots.is_object()) return r.Fail(skinPath, "must be an object of slot name → attachments");
        // Added even when it lists no slots, so that it can be selected and show the default
        // skin's attachments.
        d.GetOrAddSkin(skinName);
        for (auto& [slotName, attachments] : slots.items()) {
            const std::string slotPath = skinPath + "." + slotName;
            int slot = d.FindSlot(slotName);
            if (slot < 0) return r.Fail(slotPath, "'" + slotName + "' is not a slot");
            if (!attachments.is_object()) return r.Fail(slotPath, "must be an object of attachment name → shapes");
            for (auto& [attName, shapes] : attachments.items()) {
                const std::string attPath = slotPath + "." + attName;
                if (!shapes.is_array()) return r.Fail(attPath, "must be a list of shapes");
                // An empty list of shapes still makes an attachment. The skin then has its own
                // entry with nothing in it, and lookup does not fall back to the default skin as
                // it would for a missing name.
                Attachment a;
                for (size_t k = 0; k < shapes.size(); ++k) {
                    Shape part;
                    if (!ReadShape(r, shapes[k], attPath + "[" + std::to_string(k) + "]", part)) return false;
                    a.parts.push_back(std::move(part));
                }
                d.SetAttachment(skinName, slot, attName, std::move(a));
            }
        }
    }
    return true;
}

// Makes one BoneTimeline for each kind under a bone, so a bone with rotate and scale gives two
// entries with the same bone index.
bool ReadBoneTimelines(Reader& r, const json& bones, const std::string& path, const SkeletonData& d, Animation& a) {
    if (!bones.is_object()) return r.Fail(path, "must be an object of bone name → timelines");
    for (auto& [boneName, timelines] : bones.items()) {
        const std::string bonePath = path + "." + boneName;
        int bone = d.FindBone(boneName);
        if (bone < 0) return r.Fail(bonePath, "'" + boneName + "' is not a bone");
        if (!timelines.is_object()) return r.Fail(bonePath, "must be an object with rotate, translate or scale");
        for (auto& [kind, keys] : timelines.items()) {
            const std::string tPath = bonePath + "." + kind;
            BoneTimeline t;
            t.bone = bone;
            if (kind == "rotate") t.type = BoneTimeline::Type::Rotate;
            else if (kind == "translate") t.type = BoneTimeline::Type::Translate;
            else if (kind == "scale") t.type = BoneTimeline::Type::Scale;
            else return r.Fail(tPath, "is not a bone timeline (rotate, translate, scale)");
            // A timeline needs at least one key, since sampling holds the first value before it
            // and the last value after it.
            if (!keys.is_array() || keys.empty()) return r.Fail(tPath, "must be a non-empty list of keys");
            // Starts afresh for each timeline; key order matters only within one.
            float previous = 0.f;
            for (size_t k = 0; k < keys.size(); ++k) {
                const std::string kPath = tPath + "[" + std::to_string(k) + "]";
                float time;
                if (!r.KeyStart(keys[k], kPath, time, previous)) return false;
                previous = time;
                KeyCurve curve;
                if (!r.Curve(keys[k], kPath, curve)) return false;
                if (t.type == BoneTimeline::Type::Rotate) {
                    FloatKey key{time, 0.f, curve};
                    // Rotation has a single number and no fallback, so it is required, unlike x
                    // and y below.
                    if (!r.Number(keys[k], kPath, "value", key.value, true)) return false;
                    t.rotate.push_back(key);
                } else {
                    // A missing axis must leave the bone unchanged on that axis: 1 for scale,
                    // which multiplies, and 0 for translate, which adds. A scale key with only x 2
                    // becomes (2, 1).
                    float def = t.type == BoneTimeline::Type::Scale ? 1.f : 0.f;
                    Vec2Key key{time, {def, def}, curve};
                    if (!r.Number(keys[k], kPath, "x", key.value.x) || !r.Number(keys[k], kPath, "y", key.value.y))
                        return false;
                    t.vec.push_back(key);
                }
            }
            a.bones.push_back(std::move(t));
        }
    }
    return true;
}

bool ReadSlotTimelines(Reader& r, const json& slots, const std::string& path, const SkeletonData& d, Animation& a) {
    if (!slots.is_object()) return r.Fail(path, "must be an object of slot name → timelines");
    for (auto& [slotName, timelines] : slots.items()) {
        const std::string slotPath = path + "." + slotName;
        int slot = d.FindSlot(slotName);
        if (slot < 0) return r.Fail(slotPath, "'" + slotName + "' is not a slot");
        if (!timelines.is_object()) return r.Fail(slotPath, "must be an object with color or attachment");
        for (auto& [kind, keys] : timelines.items()) {
            const std::string tPath = slotPath + "." + kind;
            if (kind != "color" && kind != "attachment") return r.Fail(tPath, "is not a slot timeline (color, attachment)");
            if (!keys.is_array() || keys.empty()) return r.Fail(tPath, "must be a non-empty list of keys");
            // Both kinds are prepared, but only the one that matches kind is filled and stored
            // after the loop.
            SlotColorTimeline ct{slot, {}};
            SlotAttachmentTimeline at{slot, {}};
            float previous = 0.f;
            for (size_t k = 0; k < keys.size(); ++k) {
                const std::string kPath = tPath + "[" + std::to_string(k) + "]";
                float time;
                if (!r.KeyStart(keys[k], kPath, time, previous)) return false;
                previous = time;
                if (kind == "color") {
                    ColorKey key{time, {}, 0.f, {}};
                    // Either field alone is enough; the other keeps the value the key was made
                    // with, which is 0 for white.
                    if (!keys[k].contains("color") && !keys[k].contains("white"))
                        return r.Fail(kPath + ".color", "is missing");
                    if (!r.ColorField(keys[k], kPath, "color", key.value) ||
                        !r.Number(keys[k], kPath, "white", key.white) || !r.Curve(keys[k], kPath, key.curve))
                        return false;
                    // white is a mixing share, so values outside 0..1 have no meaning.
                    if (key.white < 0.f || key.white > 1.f) return r.Fail(kPath + ".white", "must lie in 0..1");
                    ct.keys.push_back(key);
                } else {
                    // The field must be there even to hide a slot, so that a forgotten name is not
                    // taken for null.
                    auto n = keys[k].find("name");
                    if (n == keys[k].end()) return r.Fail(kPath + ".name", "is missing (null hides the slot)");
                    if (!n->is_null() && !n->is_string()) return r.Fail(kPath + ".name", "must be a string or null");
                    // Null is stored as an empty name, which Skeleton::FindAttachment answers with
                    // no attachment. These keys have no curve, because an attachment switches at
                    // once.
                    at.keys.push_back({time, n->is_null() ? std::string() : n->get<std::string>()});
                }
            }
            if (kind == "color") a.colors.push_back(std::move(ct));
            else a.attachments.push_back(std::move(at));
        }
    }
    return true;
}

// Reads each animation into a local value and adds it only when all its parts are good. Bones and
// slots must be loaded by then, as timelines store their indices.
bool ReadAnimations(Reader& r, const json& root, SkeletonData& d) {
    auto it = root.find("animations");
    if (it == root.end()) return true;
    if (!it->is_object()) return r.Fail("animations", "must be an object of animation name → timelines");
    for (auto& [name, body] : it->items()) {
        const std::string path = "animations." + name;
        if (!body.is_object()) return r.Fail(path, "must be an object");
        Animation a;
        a.name = name;
        // A missing duration or 0 means that AddAnimation takes the time of the last key or event.
        if (!r.Number(body, path, "duration", a.duration)) return false;
        if (a.duration < 0.f) return r.Fail(path + ".duration", "must not be negative");
        if (auto b = body.find("bones"); b != body.end() && !ReadBoneTimelines(r, *b, path + ".bones", d, a)) return false;
        if (auto s = body.find("slots"); s != body.end() && !ReadSlotTimelines(r, *s, path + ".slots", d, a)) return false;
        if (auto e = body.find("events"); e != body.end()) {
            if (!e->is_array()) return r.Fail(path + ".events", "must be a list");
            for (size_t k = 0; k < e->size(); ++k) {
                const std::string kPath = path + ".events[" + std::to_string(k) + "]";
                float time;
                // The previous time is passed as 0 for each event, so events may be listed in any
                // order; AddAnimation sorts them.
                if (!r.KeyStart((*e)[k], kPath, time, 0.f)) return false;
                EventKey ev{time, {}};
                if (!r.String((*e)[k], kPath, "name", ev.name, true)) return false;
                a.events.push_back(std::move(ev));
            }
        }
        // An unknown field is an error, so a misspelt "event" is reported and not silently
        // dropped. This comes after the known parts, whose faults are reported first.
        for (auto& [key, unused] : body.items()) {
            (void)unused;
            if (key != "duration" && key != "bones" && key != "slots" && key != "events")
                return r.Fail(path + "." + key, "is not part of an animation (duration, bones, slots, events)");
        }
        d.AddAnimation(std::move(a));
    }
    return true;
}

}  // namespace

// Works on text alone, without the disk or the cache. The file argument serves only for error
// messages and the default name. On failure data is null and the error is filled; on success the
// error is empty.
SkeletonLoadResult SkeletonLoader::Parse(std::string_view text, const std::string& file) {
    Reader r{file, {}};
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        return {nullptr, file + ": not valid JSON (" + e.what() + ")"};
    }
    if (!root.is_object()) return {nullptr, file + ": the top level must be an object with bones, slots, skins, animations"};
    auto data = std::make_shared<SkeletonData>();
    // The file name without folder and extension is the default: rigs/hero.json gives "hero",
    // unless skeleton.name replaces it.
    std::string name = std::filesystem::path(file).stem().string();
    float scale = 1.f;
    if (auto head = root.find("skeleton"); head != root.end()) {
        if (!head->is_object()) return {nullptr, file + ": skeleton must be an object with name and scale"};
        if (!r.String(*head, "skeleton", "name", name) || !r.Number(*head, "skeleton", "scale", scale))
            return {nullptr, r.error};
    }
    data->SetName(name);
    // The scale multiplies the whole rig in Skeleton::RootTransform; 0 would shrink it to a point
    // and a negative value would flip it.
    if (!(scale > 0.f)) return {nullptr, file + ": skeleton.scale must be positive"};
    data->SetScale(scale);
    // The order matters, and the || chain stops at the first reader that fails, so later ones do
    // not run on incomplete data.
    if (!ReadBones(r, root, *data) || !ReadSlots(r, root, *data) || !ReadSkins(r, root, *data) ||
        !ReadAnimations(r, root, *data))
        return {nullptr, r.error};
    return {data, {}};
}

std::string SkeletonLoader::ResolvePath(const std::string& path) {
    return AssetPath(path).string();
}

namespace {
std::map<std::string, SkeletonDataPtr>& Cache() {
    // Created at first use, so it is ready even if something loads a rig during static
    // initialisation.
    static std::map<std::string, SkeletonDataPtr> cache;
    return cache;
}
}  // namespace

SkeletonLoadResult SkeletonLoader::Load(const std::string& path) {
    // The key is the path as the caller wrote it, not the resolved one, so two spellings of one
    // file load twice. A hit shares the same data object.
    if (auto it = Cache().find(path); it != Cache().end()) return {it->second, {}};
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(ResolvePath(path), std::ios::binary);
    if (!in) return {nullptr, path + ": cannot open the file (looked in " + ResolvePath(path) + ")"};
    std::stringstream ss;
    ss << in.rdbuf();
    auto result = Parse(ss.str(), path);
    // Only successes are kept, so after a failure the next Load reads the file again.
    if (result.data) Cache()[path] = result.data;
    return result;
}

// Rigs still held elsewhere live on through their shared pointers; a later Load of the same path
// builds a new object.
void SkeletonLoader::ClearCache() { Cache().clear(); }

}  // namespace engine

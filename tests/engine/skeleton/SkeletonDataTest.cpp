/*
 * Checks the skeleton code from JSON text to a moving pose. Broken rigs go through
 * SkeletonLoader::Parse and must be refused with a message naming the file and the field, while a
 * good rig is written to disk and loaded twice to show that the cache shares it. Bone chains built
 * in code are posed with UpdateWorldTransform, and the rig from AnimatedRig is sampled with
 * ApplyAnimation or played through AnimationState. World matrices are read after
 * UpdateWorldTransform, while the sampling tests read local bone values and slots directly. The
 * loader's cache outlives a single test, so the test that fills it also clears it.
 */
#include "engine/skeleton/SkeletonData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

using namespace engine;

namespace {

// A valid rig every broken case starts from: a root, an arm, a hand; one slot with one shape.
std::string Rig(const std::string& bones, const std::string& slots, const std::string& rest = "") {
    // The pieces are joined as plain text with nothing added between slots and rest, so a
    // non-empty rest must open with its own comma. Bones and slots must each be a whole JSON
    // array.
    return R"({"bones": )" + bones + R"(, "slots": )" + slots + rest + "}";
}
// The arm follows its parent in the list; a parent listed after its child is refused (see
// parent_listed_later).
const char* kBones = R"([{"name": "root"}, {"name": "arm", "parent": "root", "x": 10}])";
// No skin here defines fist. A setup attachment without a shape does not stop a rig from loading,
// and the cache test below relies on that.
const char* kSlots = R"([{"name": "hand", "bone": "arm", "attachment": "fist"}])";

// One way to break a rig. The name becomes part of the gtest name, so it must be unique in its
// list and hold only letters, digits and underscores.
struct BrokenCase {
    const char* name;
    std::string json;
    std::string expected;  // the whole message must contain this
};

class SkeletonLoadErrorTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SkeletonLoadErrorTest, NamesTheFileAndTheField) {
    const auto& c = GetParam();
    // Parse takes the JSON itself, so no file has to exist at this path; it is the label expected
    // in front of the message.
    SkeletonLoadResult r = SkeletonLoader::Parse(c.json, "skeletons/hero.json");
    EXPECT_FALSE(r) << "loaded although broken";
    // rfind with position 0 can match only at the very start, so this is a prefix test: first the
    // file, then the field.
    EXPECT_EQ(r.error.rfind("skeletons/hero.json: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
}

// Each rig is meant to have one fault, so the message can be pinned to one place. The expected
// text carries the path with its index or key: slot_bone_missing puts the bad bone in the fourth
// slot and wants slots[3], which a loader that always reported the first entry would fail.
// bad_shape checks only the path, leaving the wording of the shape's own error free. In
// parent_listed_later the arm does exist, but after the hand, and counts as no bone at that point.
INSTANTIATE_TEST_SUITE_P(
    Broken, SkeletonLoadErrorTest,
    ::testing::Values(
        BrokenCase{"not_json", R"({"bones": [)", "not valid JSON"},
        BrokenCase{"top_level_array", "[1, 2]", "top level must be an object"},
        BrokenCase{"scale_zero", R"({"skeleton": {"scale": 0}, "bones": [{"name": "root"}]})", "skeleton.scale must be positive"},
        BrokenCase{"no_bones", R"({"slots": []})", "bones is missing"},
        BrokenCase{"bone_without_name", Rig(R"([{"x": 1}])", "[]"), "bones[0].name is missing"},
        BrokenCase{"missing_parent",
                   Rig(R"([{"name": "root"}, {"name": "arm", "parent": "shoulder"}])", "[]"),
                   "bones[1].parent 'shoulder' is not a bone"},
        BrokenCase{"parent_listed_later",
                   Rig(R"([{"name": "root"}, {"name": "hand", "parent": "arm"}, {"name": "arm", "parent": "root"}])",
                       "[]"),
                   "bones[1].parent 'arm' is not a bone"},
        BrokenCase{"second_root", Rig(R"([{"name": "root"}, {"name": "other"}])", "[]"), "bones[1].parent is missing"},
        BrokenCase{"duplicate_bone", Rig(R"([{"name": "root"}, {"name": "root", "parent": "root"}])", "[]"),
                   "bones[1].name 'root' is used twice"},
        BrokenCase{"bone_x_text", Rig(R"([{"name": "root", "x": "ten"}])", "[]"), "bones[0].x must be a number"},
        BrokenCase{"slot_bone_missing",
                   Rig(kBones, R"([{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"},
                                   {"name": "c", "bone": "arm"}, {"name": "d", "bone": "arm_r"}])"),
                   "slots[3].bone 'arm_r' is not a bone"},
        BrokenCase{"slot_colour", Rig(kBones, R"([{"name": "a", "bone": "root", "color": "red"}])"),
                   "slots[0].color 'red' is not a colour"},
        BrokenCase{"skin_slot_missing", Rig(kBones, kSlots, R"(, "skins": {"default": {"foot": {}}})"),
                   "skins.default.foot 'foot' is not a slot"},
        BrokenCase{"bad_shape",
                   Rig(kBones, kSlots, R"(, "skins": {"default": {"hand": {"fist": [{"kind": "blob"}]}}})"),
                   "skins.default.hand.fist[0]"},
        BrokenCase{"animation_bone_missing",
                   Rig(kBones, kSlots, R"(, "animations": {"Idle": {"bones": {"tail": {"rotate": [{"value": 1}]}}}})"),
                   "animations.Idle.bones.tail 'tail' is not a bone"},
        BrokenCase{"animation_slot_missing",
                   Rig(kBones, kSlots,
                       R"(, "animations": {"Die": {"slots": {"cape": {"color": [{"color": "#ffffff"}]}}}})"),
                   "animations.Die.slots.cape 'cape' is not a slot"},
        BrokenCase{"unknown_timeline",
                   Rig(kBones, kSlots, R"(, "animations": {"Idle": {"bones": {"arm": {"shear": [{"x": 1}]}}}})"),
                   "animations.Idle.bones.arm.shear is not a bone timeline"},
        BrokenCase{"keys_back_in_time",
                   Rig(kBones, kSlots,
                       R"(, "animations": {"Idle": {"bones": {"arm": {"rotate": [{"time": 0.5, "value": 1},
                                                                               {"time": 0.2, "value": 2}]}}}})"),
                   "animations.Idle.bones.arm.rotate[1].time is earlier than the key before it"},
        BrokenCase{"rotate_without_value",
                   Rig(kBones, kSlots, R"(, "animations": {"Idle": {"bones": {"arm": {"rotate": [{"time": 0}]}}}})"),
                   "animations.Idle.bones.arm.rotate[0].value is missing"},
        BrokenCase{"unknown_curve",
                   Rig(kBones, kSlots,
                       R"(, "animations": {"Idle": {"bones": {"arm": {"rotate": [{"value": 1, "curve": "wobbly"}]}}}})"),
                   "animations.Idle.bones.arm.rotate[0].curve 'wobbly' is not a curve"},
        BrokenCase{"attachment_key_number",
                   Rig(kBones, kSlots, R"(, "animations": {"Die": {"slots": {"hand": {"attachment": [{"name": 3}]}}}})"),
                   "animations.Die.slots.hand.attachment[0].name must be a string or null"},
        BrokenCase{"negative_duration", Rig(kBones, kSlots, R"(, "animations": {"Idle": {"duration": -1}})"),
                   "animations.Idle.duration must not be negative"},
        BrokenCase{"misspelt_animation_field", Rig(kBones, kSlots, R"(, "animations": {"Idle": {"bone": {}}})"),
                   "animations.Idle.bone is not part of an animation"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkeletonLoaderTest, LoadsOncePerPathAndReportsAMissingFile) {
    auto dir = std::filesystem::temp_directory_path() / "ss-skeleton-test";
    std::filesystem::create_directories(dir);
    auto file = (dir / "rig.json").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the first Load reads it.
    std::ofstream(file) << Rig(kBones, kSlots, R"(, "animations": {"Wave": {"duration": 0.8}})");
    // Starts from an empty cache, so an entry left under the same path by earlier code in this
    // process cannot answer instead of the new file.
    SkeletonLoader::ClearCache();
    auto a = SkeletonLoader::Load(file);
    auto b = SkeletonLoader::Load(file);
    ASSERT_TRUE(a) << a.error;
    // Comparing the pointers proves sharing; two separate parses of the same file would hold equal
    // contents at different addresses.
    EXPECT_EQ(a.data.get(), b.data.get()) << "the second load must share the first";
    ASSERT_NE(a.data->FindAnimation("Wave"), nullptr);
    // Wave has no timelines at all, so its length can come only from the duration field.
    EXPECT_FLOAT_EQ(a.data->FindAnimation("Wave")->duration, 0.8f);

    auto missing = SkeletonLoader::Load((dir / "nope.json").string());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("nope.json: cannot open"), std::string::npos) << missing.error;
    // Leaves no entry for the temporary file behind for later tests.
    SkeletonLoader::ClearCache();
}

// --- posing ---------------------------------------------------------------------------

struct PoseCase {
    // A parent at (1, 2) under an unmoved root, with one child. Angles are in degrees, and
    // parentScale applies to both axes.
    const char* name;
    float parentRotation;
    float parentScale;
    Vec2 childOffset;
    float childRotation;
    Vec2 expectedChild;        // world position of the child's origin
    float expectedChildAngle;  // world angle of the child's x axis, degrees
};

class SkeletonPoseTest : public ::testing::TestWithParam<PoseCase> {};

TEST_P(SkeletonPoseTest, ChildFollowsItsParent) {
    const auto& c = GetParam();
    auto data = std::make_shared<SkeletonData>();
    data->AddBone("root", "", 0, 0);
    // Bone 0 is the root added just above, so upper hangs from it at (1, 2).
    BoneData upper{"upper", 0, 1.f, 2.f, c.parentRotation, c.parentScale, c.parentScale, 0.f};
    data->AddBone(upper);
    data->AddBone("lower", "upper", c.childOffset.x, c.childOffset.y, c.childRotation);
    Skeleton s(data);
    s.UpdateWorldTransform();
    const Affine2& w = s.FindBone("lower")->world;
    EXPECT_NEAR(w.tx, c.expectedChild.x, 1e-4f);
    EXPECT_NEAR(w.ty, c.expectedChild.y, 1e-4f);
    // atan2 may give -180 where the case says 180. The remainder folds the difference into -180 to
    // 180, so a whole turn apart counts as equal.
    float diff = std::remainder(std::atan2(w.b, w.a) * kRad2Deg - c.expectedChildAngle, 360.f);
    EXPECT_NEAR(diff, 0.f, 1e-3f);
}

// The child's origin is the parent's place plus the offset, scaled and turned by the parent. A
// quarter turn takes (3, 0) to (0, 3), and with (1, 2) added that is (1, 5). A half turn takes (3,
// 1) to (-3, -1), giving (-2, 1). Scale 2 stretches (3, 0) to (6, 0), giving (7, 2). The child's
// own rotation adds to the angle but does not move its origin, as angles_add shows.
INSTANTIATE_TEST_SUITE_P(
    Chains, SkeletonPoseTest,
    ::testing::Values(PoseCase{"unrotated", 0, 1, {3, 0}, 0, {4, 2}, 0},
                      PoseCase{"parent_quarter_turn", 90, 1, {3, 0}, 0, {1, 5}, 90},
                      PoseCase{"angles_add", 90, 1, {3, 0}, 45, {1, 5}, 135},
                      PoseCase{"parent_half_turn", 180, 1, {3, 1}, 0, {-2, 1}, 180},
                      PoseCase{"parent_scale_stretches_offset", 0, 2, {3, 0}, 0, {7, 2}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A skeleton posed frame after frame (the turn alone, one scale alone, the place alone, back to
// an earlier pose) holds, bit for bit, the world transforms a fresh skeleton gets for each pose.
TEST(SkeletonPoseTest, PosedAgainItMatchesAFreshSkeletonEveryTime) {
    auto data = std::make_shared<SkeletonData>();
    data->AddBone("root", "", 0, 0);
    data->AddBone("upper", "root", 1, 2, 10);
    data->AddBone("lower", "upper", 3, 0, 20);
    struct Pose {
        const char* name;
        float x, rotation, scaleX, scaleY;
    };
    // Order matters: each step changes few of upper's values, so a transform kept from the step
    // before, after a change it should have noticed, shows up. The last pose repeats the first to
    // catch leftovers from those in between.
    const Pose poses[] = {{"first", 1, 30, 1, 1},        {"wider", 1, 30, 2, 1},   {"flatter", 1, 30, 2, 0.5f},
                          {"turned", 1, 75, 2, 0.5f},    {"moved", 4, 75, 2, 0.5f}, {"mirrored", 4, 75, -2, 0.5f},
                          {"the first again", 1, 30, 1, 1}};
    // Lives through the whole list, while fresh is built anew for each pose and so has no earlier
    // state to reuse.
    Skeleton kept(data);
    for (const Pose& p : poses) {
        Skeleton fresh(data);
        for (Skeleton* s : {&kept, &fresh}) {
            Skeleton::Bone& upper = s->Bones()[1];
            upper.x = p.x, upper.rotation = p.rotation, upper.scaleX = p.scaleX, upper.scaleY = p.scaleY;
            // The last bone turns as well whenever the rotation changes, so its own local change
            // is tested along with its parent's.
            s->Bones()[2].rotation = p.rotation / 2;
            s->UpdateWorldTransform();
        }
        for (size_t i = 0; i < kept.Bones().size(); ++i) {
            const Affine2 &a = kept.Bones()[i].world, &b = fresh.Bones()[i].world;
            const float got[6] = {a.a, a.b, a.c, a.d, a.tx, a.ty}, want[6] = {b.a, b.b, b.c, b.d, b.tx, b.ty};
            // Exact equality is intended: both skeletons get the same inputs, so even a last-digit
            // difference means they took different paths to the result.
            for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], want[k]) << p.name << ", bone " << i << ", entry " << k;
        }
    }
}

// --- animation sampling ------------------------------------------------------------------

SkeletonDataPtr AnimatedRig() {
    // Swing mixes the kinds of key: linear rotation, a stepped translation, an eased scale, an
    // attachment swap ending in null, a fading colour and one event. Ease keys only the arm's
    // rotation, with a bezier, so everything else must stay at setup. The arm starts at x 10 and 5
    // degrees, so keys treated as absolute values would give wrong results. Sword is missing from
    // the gold skin on purpose, for the fallback test.
    auto r = SkeletonLoader::Parse(R"({
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 5}],
      "slots": [{"name": "hand", "bone": "arm", "attachment": "fist", "color": "#ffffff"}],
      "skins": {
        "default": {"hand": {"fist": [{"kind": "circle", "radius": 2}], "sword": [{"kind": "rect", "size": [1, 6]}]}},
        "gold": {"hand": {"fist": [{"kind": "circle", "radius": 3, "fill": "#ffcc00"}]}}
      },
      "animations": {
        "Swing": {"duration": 1, "bones": {"arm": {
            "rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}],
            "translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 0.5, "x": 4, "y": 0}],
            "scale": [{"time": 0, "x": 1, "y": 1, "curve": "InQuad"}, {"time": 1, "x": 2, "y": 2}]}},
          "slots": {"hand": {
            "attachment": [{"time": 0.25, "name": "sword"}, {"time": 0.75, "name": null}],
            "color": [{"time": 0, "color": "#ffffff", "white": 1}, {"time": 0.5, "color": "#ffffff00"}]}},
          "events": [{"time": 0.3, "name": "hit"}]},
        "Ease": {"duration": 1, "bones": {"arm": {"rotate": [
            {"time": 0, "value": 0, "curve": [0.5, 0, 0.5, 1]}, {"time": 1, "value": 100}]}}}
      }
    })", "test.json");
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed parse is only
    // recorded here and the data is still returned.
    EXPECT_TRUE(r) << r.error;
    return r.data;
}

// The pose expected at one moment of one animation: the arm's local values and the state of the
// hand slot.
struct SampleCase {
    const char* name;
    const char* animation;
    float time;
    float rotation;  // local, setup included
    float x;
    float scale;
    const char* attachment;  // "fist", "sword" or "" (hidden)
    float alpha;
    float white;
};

class AnimationSampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(AnimationSampleTest, PoseAtTime) {
    const auto& c = GetParam();
    auto data = AnimatedRig();
    ASSERT_TRUE(data);
    Skeleton s(data);
    s.SetToSetupPose();
    // Sampling starts from the setup pose because keyed rotation and translation are offsets from
    // it.
    s.ApplyAnimation(*data->FindAnimation(c.animation), c.time);
    const Skeleton::Bone& arm = s.Bones()[1];
    EXPECT_NEAR(arm.rotation, c.rotation, 1e-3f);
    EXPECT_NEAR(arm.x, c.x, 1e-4f);
    EXPECT_NEAR(arm.scaleX, c.scale, 1e-4f);
    const Skeleton::Slot& hand = s.Slots()[0];
    // Attachments are compared by address, so the slot must hold the very object the skin lookup
    // finds; a hidden slot must hold null.
    const Attachment* expected = *c.attachment ? s.FindAttachment(0, c.attachment) : nullptr;
    EXPECT_EQ(hand.attachment, expected);
    EXPECT_NEAR(hand.color.a, c.alpha, 1e-3f);
    EXPECT_NEAR(hand.white, c.white, 1e-3f);
}

// At 0.4 in Swing the rotation is 5 + 0.4 * 90 = 41, the stepped translation still holds its first
// key, so x is 10, and InQuad gives a scale of 1 + 0.4 * 0.4 = 1.16. The colour is 0.8 of the way
// to its key at 0.5, so alpha and white are both 0.2; that second key names no white, which counts
// as 0. At 0.5 the translation jumps to 4 at once, giving x 14. Past the end, 3 seconds gives the
// same values as the last keys.
INSTANTIATE_TEST_SUITE_P(
    Curves, AnimationSampleTest,
    ::testing::Values(
        // rotation adds to the setup 5°, translation adds to the setup x 10, scale multiplies
        SampleCase{"start", "Swing", 0.f, 5.f, 10.f, 1.f, "fist", 1.f, 1.f},
        SampleCase{"stepped_holds_and_linear_midway", "Swing", 0.4f, 5.f + 36.f, 10.f, 1.16f, "sword", 0.2f, 0.2f},
        SampleCase{"stepped_jumps_at_its_key", "Swing", 0.5f, 50.f, 14.f, 1.25f, "sword", 0.f, 0.f},
        SampleCase{"null_attachment_hides", "Swing", 0.8f, 77.f, 14.f, 1.64f, "", 0.f, 0.f},
        SampleCase{"past_the_end_holds_last_key", "Swing", 3.f, 95.f, 14.f, 2.f, "", 0.f, 0.f},
        SampleCase{"bezier_symmetric_midpoint", "Ease", 0.5f, 55.f, 10.f, 1.f, "fist", 1.f, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationSampleTest, BezierEaseIsSlowAtTheStart) {
    auto data = AnimatedRig();
    Skeleton s(data);
    s.ApplyAnimation(*data->FindAnimation("Ease"), 0.1f);
    // Linear motion would cover 10 of the 100 degrees by 0.1, so the limit is 5 after taking off
    // the arm's setup angle.
    EXPECT_LT(s.Bones()[1].rotation - 5.f, 10.f * 0.5f) << "an ease-in-out covers far less than linear early on";
}

TEST(SkeletonTest, SkinsSwapAttachmentsAndFallBackToDefault) {
    auto data = AnimatedRig();
    Skeleton s(data);
    // Read straight after construction: a new skeleton already wears its setup attachments.
    const Attachment* defaultFist = s.Slots()[0].attachment;
    ASSERT_NE(defaultFist, nullptr);
    ASSERT_TRUE(s.SetSkin("gold"));
    // Changing the skin looks up the attachment in use again, so the slot shows the gold fist
    // without another SetAttachment.
    EXPECT_NE(s.Slots()[0].attachment, defaultFist);
    // A circle's size holds its diameter, so radius 3 gives 6.
    EXPECT_EQ(s.Slots()[0].attachment->parts[0].size.x, 6.f) << "the gold fist, radius 3";
    EXPECT_TRUE(s.SetAttachment("hand", "sword")) << "sword lives only in the default skin";
    // A failed change must leave the current skin in place, which the next check confirms.
    EXPECT_FALSE(s.SetSkin("missing"));
    EXPECT_EQ(s.SkinName(), "gold");
    // An unknown attachment and an unknown slot are both reported by false.
    EXPECT_FALSE(s.SetAttachment("hand", "axe"));
    EXPECT_FALSE(s.SetAttachment("foot", "sword"));
}

TEST(AnimationStateTest, LoopWrapsOneShotHoldsAndEventsFireOncePerPass) {
    auto data = AnimatedRig();
    Skeleton s(data);
    AnimationState state(data);
    int hits = 0, completes = 0;
    state.onEvent = [&](const EventKey& e) { hits += e.name == "hit"; };
    state.onComplete = [&](const Animation&) { ++completes; };
    // An unknown animation gives null rather than an error.
    ASSERT_EQ(state.SetAnimation("Nope", true), nullptr);
    ASSERT_NE(state.SetAnimation("Swing", true), nullptr);
    // Events and completions come from Update alone; no skeleton is posed in this part. In 2.5
    // seconds the hit at 0.3 is passed at 0.3, 1.3 and 2.3, and the end of the one-second loop is
    // passed twice.
    for (int i = 0; i < 150; ++i) state.Update(1.f / 60.f);  // 2.5 loops
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(completes, 2);
    // The time is wrapped into the current pass, 2.5 becoming 0.5; the tolerance takes up the
    // rounding of 150 added steps.
    EXPECT_NEAR(state.AnimationTime(), 0.5f, 1e-3f);

    state.SetAnimation("Swing", false);
    // Cleared after SetAnimation, so only what the one-shot itself fires is counted.
    hits = completes = 0;
    state.timeScale = 2.f;
    // Twice the animation's length: running on past the end must not fire the hit or the
    // completion again.
    for (int i = 0; i < 60; ++i) state.Update(1.f / 60.f);  // 2 s of animation time
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(state.IsComplete());
    state.Apply(s);
    EXPECT_NEAR(s.Bones()[1].rotation, 95.f, 1e-3f) << "a finished one-shot holds its last pose";

    // The same skeleton still has the arm at x 14 from Swing, and Ease has no translation, so only
    // a return to setup can bring back 10.
    state.SetAnimation("Ease", false);
    state.Apply(s);
    EXPECT_NEAR(s.Bones()[1].x, 10.f, 1e-4f) << "bones the new animation does not key go back to setup";
}

}  // namespace

/*
 * Builds the closing scene's two characters as NPC components and plays animations on them by
 * name. Each builder joins a look, a skeleton copy with one extra animation, a translated name
 * plate and a speech bubble. The NPC receives the plate and bubble, while the skeleton is found
 * again through the node tree when it is needed. No playback state is kept here: CurrentAnimation
 * asks the skeleton's own state.
 */
#include "battle/TutorialCast.h"

#include <memory>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/LocalizedText.h"
#include "meta/Chatbox.h"
#include "meta/NPC.h"
#include "meta/SpeechBubble.h"
#include "presentation/art/CharacterKit.h"

using engine::Color;
using engine::Node;
using engine::Shape;

namespace {

// Makes a rotation track from (time, angle) pairs, with the bone resolved by name in d, so d must
// be the data that will carry the animation or share its bones.
engine::BoneTimeline Rot(const engine::SkeletonData& d, const char* bone, std::vector<std::pair<float, float>> keys) {
    engine::BoneTimeline t;
    t.bone = d.FindBone(bone);
    t.type = engine::BoneTimeline::Type::Rotate;
    for (auto [time, value] : keys) t.rotate.push_back({time, value, {}});
    return t;
}

// The caller names the track type because the same pairs can mean an offset or a scale; the
// resting value is {0, 0} for the first and {1, 1} for the second.
engine::BoneTimeline Vec(const engine::SkeletonData& d, const char* bone, engine::BoneTimeline::Type type,
                         std::vector<std::pair<float, engine::Vec2>> keys) {
    engine::BoneTimeline t;
    t.bone = d.FindBone(bone);
    t.type = type;
    for (auto [time, value] : keys) t.vec.push_back({time, value, {}});
    return t;
}

// Hana struggling in Daruka's grip: kicking legs, waving arms, a quick wriggle.
engine::Animation Struggle(const engine::SkeletonData& d) {
    engine::Animation a;
    a.name = "Idle2";
    a.duration = 0.5f;
    // First and last keys are equal in every track, so the motion can loop every 0.5 seconds
    // without a visible jump. Changing one end means changing the other.
    a.bones = {Rot(d, "arm_f", {{0, 150}, {0.25f, 110}, {0.5f, 150}}),
               Rot(d, "arm_b", {{0, -150}, {0.25f, -115}, {0.5f, -150}}),
               Rot(d, "leg_f", {{0, 20}, {0.25f, -15}, {0.5f, 20}}),
               Rot(d, "leg_b", {{0, -15}, {0.25f, 20}, {0.5f, -15}}),
               Rot(d, "torso", {{0, -6}, {0.25f, 6}, {0.5f, -6}})};
    return a;
}

// Daruka swooping in: arms raised, a lunge forward and the grab.
engine::Animation Kidnap(const engine::SkeletonData& d) {
    using Type = engine::BoneTimeline::Type;
    engine::Animation a;
    a.name = "Kidnap";
    // The last keys sit exactly at this duration. PlayEnding waits 1.5 seconds before switching
    // Daruka back to "Idle", so a length above that would cut the movement off.
    a.duration = 1.2f;
    // The body leans back and stretches by 0.35, lunges and flattens by 0.7, then settles. The hip
    // and the torso scale return to rest, but the arms stay up at 80 and 70 and the torso keeps a
    // tilt of 6.
    a.bones = {Rot(d, "arm_f", {{0, 0}, {0.35f, 160}, {0.7f, 70}, {1.2f, 80}}),
               Rot(d, "arm_b", {{0, 0}, {0.35f, 150}, {0.7f, 60}, {1.2f, 70}}),
               Rot(d, "torso", {{0, 0}, {0.35f, -10}, {0.7f, 14}, {1.2f, 6}}),
               Vec(d, "hip", Type::Translate, {{0, {0, 0}}, {0.35f, {-4, 10}}, {0.7f, {8, -2}}, {1.2f, {0, 0}}}),
               Vec(d, "torso", Type::Scale, {{0, {1, 1}}, {0.35f, {0.92f, 1.1f}}, {0.7f, {1.1f, 0.9f}}, {1.2f, {1, 1}}})};
    return a;
}

CharacterLook HanaLook() {
    CharacterLook l;
    l.name = "TUTORIAL_HANA";
    l.palette.primary = Color::Hex(0xF28DB2);
    l.palette.secondary = Color::Hex(0xFFF1F6);
    l.palette.accent = Color::Hex(0xF6C445);
    l.headgear = Headgear::CROWN;
    l.weapon = WeaponKind::NONE;
    l.size = 0.9f;
    return l;
}

CharacterLook DarukaLook() {
    CharacterLook l;
    l.name = "TUTORIAL_DARUKA";
    l.palette.skin = Color::Hex(0x9C8BD6);
    l.palette.primary = Color::Hex(0x3B2A5C);
    l.palette.secondary = Color::Hex(0x241A3A);
    l.palette.accent = Color::Hex(0xE14B6A);
    l.headgear = Headgear::HORNS;
    l.headgearLevel = 1;
    l.weapon = WeaponKind::CLAWS;
    l.back = BackKind::WINGS;
    l.tail = TailKind::DRAGON;
    l.size = 1.15f;
    return l;
}

// The kit's look with the scene's own animation added (a copy: the kit's data is shared).
engine::SkeletonDataPtr WithAnimation(const CharacterLook& look, engine::Animation (*make)(const engine::SkeletonData&)) {
    // The animation is passed as a function because it can be made only once the copy exists: make
    // reads the bones of the very data that receives the result. Null from the kit is returned as
    // null.
    engine::SkeletonDataPtr shared = CharacterKit::Build(look);
    if (!shared) return nullptr;
    auto d = std::make_shared<engine::SkeletonData>(*shared);
    d->AddAnimation(make(*d));
    return d;
}

// The root carries the NPC, with the body, plate and bubble below it, so moving or reparenting the
// root takes the whole character along. nodeName only names the node; the visible name comes from
// nameKey.
NPC* Build(Node* parent, const char* nodeName, const char* nameKey, engine::SkeletonDataPtr data, Color plateColor,
          float plateWidth) {
    Node* root = Node::Create(nodeName, parent);
    auto* npc = root->AddComponent<NPC>();

    Node* body = Node::Create("Body", root);
    auto* skeleton = body->AddComponent<engine::SkeletonAnimation>(std::move(data));
    skeleton->sortingOrder = 40;
    // The character starts in the looping idle pose, so CurrentAnimation has an answer before
    // PlayAnimation is first called, provided the data holds "Idle".
    skeleton->SetAnimation("Idle", true);

    // Over the head, clear of the badges of the floor below; as wide as the name needs, so the
    // hero's number beside it stays clear.
    Node* plate = Node::Create("Name", root);
    plate->SetLocalPosition({0.f, 1.0f, 0.f});
    Shape plateShape = Shape::RoundedRect({0.f, 0.f}, {plateWidth, 0.2f}, 0.09f, plateColor);
    plateShape.WithOutline(2.f);
    auto* plateSprite = plate->AddComponent<engine::SpriteRenderer>(std::vector<Shape>{plateShape});
    plateSprite->sortingLayer = engine::SortingLayer::Effect;
    // The label sits on a child of the plate, next to the LocalizedText that is given the key. The
    // NPC keeps the plate node, so background and text can be handled as one.
    Node* plateTextNode = Node::Create("Text", plate);
    auto* plateText = plateTextNode->AddComponent<engine::TextLabel>();
    plateTextNode->AddComponent<engine::LocalizedText>(nameKey);
    plateText->fontSize = 0.14f;
    plateText->sortingLayer = engine::SortingLayer::Effect;
    plateText->sortingOrder = 1;
    npc->name = plate;

    // The bubble grows to the right from its left end, its tail by the head.
    npc->chatBox = SpeechBubble::BuildWorld(root, {-0.25f, 1.45f, 0.f}, 1.6f);
    return npc;
}

// The skeleton lives on the "Body" child and not on the NPC's own node, hence the search through
// the children. A null character or one without a node gives null, which both callers below
// handle.
engine::SkeletonAnimation* SkeletonOf(const NPC* c) {
    return c && c->GetNode() ? c->GetNode()->GetComponentInChildren<engine::SkeletonAnimation>(true) : nullptr;
}

}  // namespace

namespace TutorialCast {

NPC* BuildHana(Node* parent) {
    // The last number is the plate's width, chosen for the name: 0.56 here and 0.7 for the longer
    // "Daruka". A longer translation needs a wider plate, as nothing here measures the text.
    return Build(parent, "Hana", "TUTO_NAME_HANA", WithAnimation(HanaLook(), Struggle), Color::Hex(0xE0779F), 0.56f);
}

NPC* BuildDaruka(Node* parent) {
    return Build(parent, "Daruka", "TUTO_NAME_DARUKA", WithAnimation(DarukaLook(), Kidnap), Color::Hex(0x6B4FA0), 0.7f);
}

bool PlayAnimation(NPC* character, const std::string& name, bool loop) {
    engine::SkeletonAnimation* s = SkeletonOf(character);
    // The null test comes first, so a missing character or skeleton takes the same path as an
    // unknown animation, with "?" standing for the name of a null character. The message is joined
    // beforehand and passed as an argument, so braces in a name are not read as format fields.
    if (!s || !s->SetAnimation(name, loop)) {
        engine::Log::Warning("{}", "Object " + (character ? character->Name() : std::string("?")) +
                                       " don't has animation name: " + name);
        return false;
    }
    return true;
}

// Each link may be missing: character, skeleton, state or running animation. Any gap gives an
// empty string. The name is returned as a copy, so it stays valid after the animation changes.
std::string CurrentAnimation(const NPC* character) {
    engine::SkeletonAnimation* s = SkeletonOf(character);
    const engine::Animation* a = s && s->GetState() ? s->GetState()->Current() : nullptr;
    return a ? a->name : std::string();
}

}  // namespace TutorialCast

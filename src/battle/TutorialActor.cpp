/*
 * Builds a tutorial character as a small node tree and drives its speech bubble, name plate and
 * animations. BuildHana and BuildDaruka choose a look, add one scene animation to a private copy
 * of the kit's skeleton data, and pass it to Build, which creates the nodes and stores references
 * to them in the component. The later calls work through those references and test them first, so
 * a part that is gone is skipped or reported as a failure. ShowChat both fills and sizes the
 * bubble that Build leaves hidden.
 */
#include "battle/TutorialActor.h"

#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "presentation/art/CharacterKit.h"

using engine::Color;
using engine::Node;
using engine::Shape;

namespace {

// Turns (time, angle) pairs into a rotation track. The bone is looked up by name in d, so the
// track belongs with that skeleton data or a copy of it.
engine::BoneTimeline Rot(const engine::SkeletonData& d, const char* bone, std::vector<std::pair<float, float>> keys) {
    engine::BoneTimeline t;
    t.bone = d.FindBone(bone);
    t.type = engine::BoneTimeline::Type::Rotate;
    for (auto [time, value] : keys) t.rotate.push_back({time, value, {}});
    return t;
}

// Fills the vector keys rather than the rotation keys. The same pairs serve as offsets or as scale
// factors depending on type, so a resting key is {0, 0} for Translate but {1, 1} for Scale.
engine::BoneTimeline Move(const engine::SkeletonData& d, const char* bone, std::vector<std::pair<float, engine::Vec2>> keys,
                          engine::BoneTimeline::Type type = engine::BoneTimeline::Type::Translate) {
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
    // Each track ends on the value it began with, so the half-second cycle repeats without a jump.
    // The two legs swing in opposite directions: at 0.25 leg_f is at -15 while leg_b is at 20.
    a.bones = {Rot(d, "arm_f", {{0, 150}, {0.25f, 110}, {0.5f, 150}}),
               Rot(d, "arm_b", {{0, -150}, {0.25f, -115}, {0.5f, -150}}),
               Rot(d, "leg_f", {{0, 20}, {0.25f, -15}, {0.5f, 20}}),
               Rot(d, "leg_b", {{0, -15}, {0.25f, 20}, {0.5f, -15}}),
               Rot(d, "torso", {{0, -6}, {0.25f, 6}, {0.5f, -6}})};
    return a;
}

// Daruka swooping in: wings of arms raised, a lunge forward and the grab.
engine::Animation Kidnap(const engine::SkeletonData& d) {
    engine::Animation a;
    a.name = "Kidnap";
    a.duration = 1.2f;
    // All tracks share the key times 0, 0.35, 0.7 and 1.2, which keeps wind-up, lunge and settling
    // in step; move a time in all of them together. The arms end raised at 80 and 70, so this is
    // not shaped as a loop. The torso scale trades width for height, 0.92 by 1.1 and then 1.1 by
    // 0.9, which keeps its area about the same.
    a.bones = {Rot(d, "arm_f", {{0, 0}, {0.35f, 160}, {0.7f, 70}, {1.2f, 80}}),
               Rot(d, "arm_b", {{0, 0}, {0.35f, 150}, {0.7f, 60}, {1.2f, 70}}),
               Rot(d, "torso", {{0, 0}, {0.35f, -10}, {0.7f, 14}, {1.2f, 6}}),
               Move(d, "hip", {{0, {0, 0}}, {0.35f, {-4, 10}}, {0.7f, {8, -2}}, {1.2f, {0, 0}}}),
               Move(d, "torso", {{0, {1, 1}}, {0.35f, {0.92f, 1.1f}}, {0.7f, {1.1f, 0.9f}}, {1.2f, {1, 1}}},
                    engine::BoneTimeline::Type::Scale)};
    return a;
}

// Works on a copy so that the added animation does not end up in the data CharacterKit::Build
// returned. The animation is made from the copy itself, so its bone lookups match the skeleton
// that will play it. Without kit data the result is null.
engine::SkeletonDataPtr WithAnimations(const CharacterLook& look, bool hana) {
    engine::SkeletonDataPtr shared = CharacterKit::Build(look);
    if (!shared) return nullptr;
    auto d = std::make_shared<engine::SkeletonData>(*shared);
    if (hana) d->AddAnimation(Struggle(*d));
    else d->AddAnimation(Kidnap(*d));
    return d;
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

// Everything hangs under one new node below parent, and the component keeps references to the
// parts that later calls change. The name is used both as the node's name and, untranslated, as
// the text on the plate.
TutorialActor* Build(Node* parent, const std::string& name, engine::SkeletonDataPtr data, Color plate) {
    Node* n = Node::Create(name, parent);
    auto* actor = n->AddComponent<TutorialActor>();

    Node* body = Node::Create("Skeleton", n);
    auto* skel = body->AddComponent<engine::SkeletonAnimation>(std::move(data));
    skel->sortingOrder = 40;
    skel->SetAnimation("Idle", true);
    actor->skeleton = skel;

    Node* plateNode = Node::Create("Name", n);
    plateNode->SetLocalPosition({0.f, 1.02f, 0.f});
    auto* plateShape = plateNode->AddComponent<engine::SpriteRenderer>();
    plateShape->sortingLayer = engine::SortingLayer::Effect;
    plateShape->sortingOrder = 20;
    plateShape->shapes.push_back(Shape::RoundedRect({0.f, 0.f}, {0.78f, 0.24f}, 0.1f, plate).WithOutline(2.f));
    auto* plateText = plateNode->AddComponent<engine::TextLabel>(name);
    // The label's order, 21, is one above the plate's 20 in the same layer, so the text is drawn
    // over its background. The bubble uses 30 and 31 in the same way.
    plateText->fontSize = 0.17f;
    plateText->sortingLayer = engine::SortingLayer::Effect;
    plateText->sortingOrder = 21;
    actor->namePlate = plateNode;

    Node* bubble = Node::Create("ChatBox", n);
    bubble->SetLocalPosition({0.75f, 1.55f, 0.f});
    auto* bubbleShape = bubble->AddComponent<engine::SpriteRenderer>();
    bubbleShape->sortingLayer = engine::SortingLayer::Foreground;
    bubbleShape->sortingOrder = 30;
    // This body has to stay the first shape, because ShowChat resizes shapes[0]. The tail and the
    // strip after it keep their fixed places.
    bubbleShape->shapes.push_back(Shape::RoundedRect({0.f, 0.f}, {2.8f, 0.5f}, 0.2f, Color::Hex(0xFFFFFF)).WithOutline(2.f));
    bubbleShape->shapes.push_back(
        Shape::Polygon({{-0.45f, -0.24f}, {-0.2f, -0.24f}, {-0.5f, -0.5f}}, Color::Hex(0xFFFFFF)).WithOutline(2.f));
    // A white strip without an outline, added last to cover the outline where the tail joins the
    // body, so the two read as one shape.
    bubbleShape->shapes.push_back(Shape::Rect({-0.33f, -0.24f}, {0.22f, 0.05f}, Color::Hex(0xFFFFFF)));
    auto* text = bubble->AddComponent<engine::TextLabel>("");
    text->fontSize = TutorialActor::kChatFontSize;
    text->color = Color::Hex(0x2B2140);
    text->outlineWidth = 0.f;
    text->sortingLayer = engine::SortingLayer::Foreground;
    text->sortingOrder = 31;
    actor->chatBox = bubble;
    actor->chatText = text;
    // Hidden until the first ShowChat, which therefore shows its text even when it is not forced.
    bubble->SetActive(false);
    return actor;
}

}  // namespace

namespace {
// Width of a line in ems: wide (CJK, full-width) characters take one, the rest about 0.58.
float EstimatedEms(const std::string& utf8) {
    float ems = 0.f;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The first byte of a UTF-8 sequence gives its length, and three or four bytes count as a
        // wide character. "Hi!" gives 3 * 0.58 = 1.74 ems, and two three-byte characters give 2.
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ems += len >= 3 ? 1.f : 0.58f;
        i += len;
    }
    return ems;
}
}  // namespace

// An unforced text is dropped only while the bubble is active and its text is not empty. HideChat
// leaves the old text in the label, but the inactive bubble then lets a new one through.
void TutorialActor::ShowChat(const std::string& text, bool force) {
    Node* box = chatBox.Get();
    if (!box) return;
    if (!force && box->ActiveSelf() && !ChatText().empty()) return;
    if (auto* t = chatText.Get()) {
        t->SetText(text);
        // One line that stays inside the bubble: the bubble grows up to its widest, then the
        // text shrinks.
        const float ems = std::max(1.f, EstimatedEms(text));
        // The full font size holds up to 2.9 / 0.19, about 15.3 ems. At 11.6 ems the font stays
        // 0.19 and the body becomes 11.6 * 0.19 + 0.4 = 2.6 wide; at 20 ems the font drops to
        // 0.145 and the width reaches its limit of 3.3. The floor of one em avoids dividing by
        // zero for an empty text, whose body gets the minimum of 1.2.
        t->fontSize = std::min(kChatFontSize, kChatMaxWidth / ems);
        if (auto* shape = box->GetComponent<engine::SpriteRenderer>(); shape && !shape->shapes.empty())
            shape->shapes[0].size.x = std::clamp(ems * t->fontSize + 0.4f, 1.2f, kChatMaxWidth + 0.4f);
    }
    box->SetActive(true);
}

void TutorialActor::HideChat() {
    if (Node* box = chatBox.Get()) box->SetActive(false);
}

bool TutorialActor::IsChatShown() const {
    Node* box = chatBox.Get();
    return box && box->ActiveSelf();
}

const std::string& TutorialActor::ChatText() const {
    // A static empty string lets the method return a reference even when the label is gone.
    static const std::string none;
    auto* t = chatText.Get();
    return t ? t->GetText() : none;
}

void TutorialActor::HideName() {
    if (Node* plate = namePlate.Get()) plate->SetActive(false);
}

bool TutorialActor::PlayAnimation(const std::string& name, bool loop) {
    auto* s = skeleton.Get();
    // A missing skeleton gives the same warning and false as an unknown animation. The remembered
    // name changes only after success, so a failed call leaves the previous one in place.
    if (!s || !s->SetAnimation(name, loop)) {
        engine::Log::Warning("Object {} don't has animation name: {}", Name(), name);
        return false;
    }
    current = name;
    return true;
}

TutorialActor* TutorialActor::BuildHana(Node* parent, const std::string& name) {
    return Build(parent, name, WithAnimations(HanaLook(), true), Color::Hex(0xF28DB2));
}

TutorialActor* TutorialActor::BuildDaruka(Node* parent, const std::string& name) {
    return Build(parent, name, WithAnimations(DarukaLook(), false), Color::Hex(0x6B4FA0));
}

/*
 * Builds the combat effects in code and hands them out through the engine's prefab registry. One
 * builder per look assembles a node with its renderer and behaviour, RegisterAll ties the builders
 * to the template names, and Instantiate registers before it looks a name up, so callers need no
 * set-up step. The blood, loss text and buff nodes are built inactive and wait to be switched on,
 * whereas the poison cloud is left active. The buff's skeleton data is built once and shared by
 * its instances.
 */
#include "presentation/EffectTemplates.h"

#include <memory>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "presentation/BloodEffect.h"
#include "presentation/MinusStrengthText.h"
#include "presentation/SkeletonAnimator.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;

namespace {

constexpr Color kBlood = Color::Hex(0xC8102E);
constexpr Color kMinusRed = Color::Hex(0xFF3B3B);
constexpr Color kBuffGold = Color::Hex(0xFFD54A);

Node* BuildBloodDrop(Node* parent) {
    Node* n = Node::Create("BloodDrop", parent);
    std::vector<Shape> look;
    look.push_back(Shape::Circle({0.f, 0.f}, 0.5f, kBlood).WithOutline(1.5f, Color::Hex(0x5A0010)));
    look.push_back(Shape::Circle({-0.16f, 0.16f}, 0.14f, Color(1, 1, 1, 0.55f)));
    auto* sprite = n->AddComponent<engine::SpriteRenderer>(std::move(look));
    sprite->SetSortingLayer("Effect");
    n->AddComponent<BloodEffect>();
    n->SetActive(false);
    return n;
}

// Built inactive, which MinusStrengthText reads as free for use; its Show switches the node on.
// The red set here is the colour Show remembers and restores on reuse.
Node* BuildMinusText(Node* parent) {
    Node* n = Node::Create("MinusText", parent);
    auto* label = n->AddComponent<engine::TextLabel>();
    label->color = kMinusRed;
    label->fontSize = 0.4f;
    label->outlineWidth = 2.5f;
    label->SetSortingLayer("Foreground");
    n->AddComponent<MinusStrengthText>();
    n->SetActive(false);
    return n;
}

// A golden ring that swells and fades, with rising sparks.
std::shared_ptr<const engine::SkeletonData> BuffFlashData() {
    // The lambda runs on the first call only; later calls return the same data. It is handed out
    // as const because the flashes share it, so a change for one would show in the others.
    static std::shared_ptr<const engine::SkeletonData> data = [] {
        auto d = std::make_shared<engine::SkeletonData>();
        d->SetName("BuffFlash");
        d->AddBone("root", "", 0.f, 0.f);
        d->AddBone("ring", "root", 0.f, 0.35f);
        d->AddBone("sparks", "root", 0.f, 0.2f);
        int ring = d->AddSlot("ring", "ring", "ring");
        int sparks = d->AddSlot("sparks", "sparks", "sparks");
        engine::Attachment ringLook;
        Shape glow = Shape::Ellipse({0.f, 0.f}, {1.1f, 1.1f}, kBuffGold.WithAlpha(0.35f));
        glow.feather = 8.f;
        ringLook.parts.push_back(glow);
        // The fill has zero alpha, so only the gold outline is seen and the shape reads as a ring
        // over the softer glow.
        ringLook.parts.push_back(Shape::Ellipse({0.f, 0.f}, {0.9f, 0.9f}, Color(1, 1, 1, 0)).WithOutline(4.f, kBuffGold));
        d->SetAttachment("default", ring, "ring", ringLook);
        engine::Attachment sparkLook;
        // Five thin diamonds at x = -0.4, -0.2, 0, 0.2 and 0.4, with y alternating between 0.05
        // and 0.25 so they do not form a straight row.
        for (int i = 0; i < 5; ++i) {
            float x = -0.4f + 0.2f * static_cast<float>(i);
            float y = (i % 2) ? 0.25f : 0.05f;
            sparkLook.parts.push_back(Shape::Polygon({{x, y + 0.09f}, {x + 0.03f, y}, {x, y - 0.09f}, {x - 0.03f, y}},
                                                     Color::Hex(0xFFF3B0)));
        }
        d->SetAttachment("default", sparks, "sparks", sparkLook);

        engine::Animation buff;
        buff.name = "Buff";
        // The last key of every timeline below uses the same constant, so changing the duration
        // stretches the end of the effect with it. Keep it above 0.45, the latest fixed key time,
        // or the keys fall out of order.
        buff.duration = EffectTemplates::kBuffDuration;
        engine::BoneTimeline scale;
        scale.bone = d->FindBone("ring");
        scale.type = engine::BoneTimeline::Type::Scale;
        // The ring swells quickly from 0.3 to 1.15 in the first 0.35 s, then creeps to 1.3 over
        // the remaining 0.45 s.
        scale.vec = {{0.f, {0.3f, 0.3f}, {}}, {0.35f, {1.15f, 1.15f}, {}}, {EffectTemplates::kBuffDuration, {1.3f, 1.3f}, {}}};
        buff.bones.push_back(scale);
        engine::BoneTimeline rise;
        rise.bone = d->FindBone("sparks");
        rise.type = engine::BoneTimeline::Type::Translate;
        rise.vec = {{0.f, {0.f, 0.f}, {}}, {EffectTemplates::kBuffDuration, {0.f, 0.7f}, {}}};
        buff.bones.push_back(rise);
        // Ring and sparks fade alike: fully opaque until 0.45 s, then down to zero alpha at the
        // end, so nothing is left visible when the animation stops.
        for (int slot : {ring, sparks}) {
            engine::SlotColorTimeline fade;
            fade.slot = slot;
            fade.keys = {{0.f, Color(1, 1, 1, 1), 0.6f, {}}, {0.45f, Color(1, 1, 1, 1), 0.f, {}},
                         {EffectTemplates::kBuffDuration, Color(1, 1, 1, 0), 0.f, {}}};
            buff.colors.push_back(fade);
        }
        d->AddAnimation(buff);
        return std::shared_ptr<const engine::SkeletonData>(d);
    }();
    return data;
}

Node* BuildBuffFlash(Node* parent) {
    Node* n = Node::Create("BuffFlash", parent);
    auto* skeleton = n->AddComponent<engine::SkeletonAnimation>(BuffFlashData());
    skeleton->sortingLayer = engine::SortingLayer::Effect;
    n->AddComponent<SkeletonAnimator>();
    n->SetActive(false);
    return n;
}

// A looping cloud with no end of its own. At 8 particles a second living 0.6 to 1.1 s, about 5 to
// 9 are alive at a time once it has settled.
Node* BuildBeePoison(Node* parent) {
    Node* n = Node::Create("BeePoison", parent);
    auto* ps = n->AddComponent<engine::ParticleSystem>();
    ps->loop = true;
    ps->duration = 1.f;
    ps->emissionRate = 8.f;
    ps->emitRadius = 0.3f;
    ps->startLifetime = {0.6f, 1.1f};
    ps->startSpeed = {0.2f, 0.5f};
    ps->direction = 90.f;
    ps->spread = 60.f;
    // Positive y, so this pull adds to the upward launch instead of bringing the particles back
    // down.
    ps->gravity = {0.f, 0.3f};
    ps->startSize = {0.08f, 0.14f};
    ps->startColor = Color::Hex(0x8BE04E);
    ps->endColor = Color::Hex(0x4E8B1E, 0.f);
    // Particles are kept in the node's space, so the cloud travels with whatever carries it.
    ps->worldSpace = false;
    ps->shapes.push_back(Shape::Circle({0.f, 0.f}, 0.5f, Color(1, 1, 1, 1)).WithOutline(1.f, Color::Hex(0x2F5A12)));
    ps->sortingLayer = engine::SortingLayer::Effect;
    return n;
}

// The check keeps a template that a scene registered earlier under the same name, and makes
// repeated RegisterAll calls harmless.
void RegisterIfMissing(const char* name, engine::Prefabs::Builder build) {
    if (!engine::Prefabs::Has(name)) engine::Prefabs::Register(name, std::move(build));
}

}  // namespace

void EffectTemplates::RegisterAll() {
    RegisterIfMissing(BloodDrop, BuildBloodDrop);
    RegisterIfMissing(MinusText, BuildMinusText);
    RegisterIfMissing(BuffFlash, BuildBuffFlash);
    RegisterIfMissing(BeePoison, BuildBeePoison);
}

Node* EffectTemplates::Instantiate(const std::string& name, Node* parent) {
    RegisterAll();
    return engine::Prefabs::Instantiate(name, parent);
}

// An effect without particles, or a value outside the enum, gives an empty string; test for that
// before instantiating.
std::string EffectTemplates::ParticleTemplate(Effect effect) {
    switch (effect) {
        case Effect::BEE: return BeePoison;
        case Effect::NONE: break;
    }
    return {};
}

void EffectTemplates::RestartParticles(Node* node) {
    if (!node) return;
    for (auto* ps : node->GetComponentsInChildren<engine::ParticleSystem>()) ps->Play();
}

/*
 * Builds the child nodes and sets the numbers that shooters, bosses, the bee, spider, bomber and
 * pet need, and registers the projectiles and the star they use. ConfigureOwnClassKind tests the
 * entity's class and hangs launch points, markers, extra skeletons and particle bursts under its
 * node. Projectiles are linked by name only: a template stores a string such as "Projectile/Fire",
 * which must equal a key given to RegisterKindTemplates. Registration therefore has to come before
 * the first launch that looks up such a name.
 */
#include "world/KindTemplates.h"

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "presentation/SkeletonAnimator.h"
#include "presentation/art/CharacterKit.h"
#include "world/Arrow.h"
#include "world/Bee.h"
#include "world/BomberMan.h"
#include "world/BossEntity.h"
#include "world/DualDragon.h"
#include "world/PetDragon.h"
#include "world/RangeEnemy.h"
#include "world/Spider.h"
#include "world/StarStrikeObject.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec3;

namespace {

// --- editor values of the kinds ----------------------------------------------------------------
constexpr float kArrowVelocity = 9.f;
// Slower than the enemies' projectiles, so the pet's fire needs about 1.3 times as long for the
// same distance (9 / 7).
constexpr float kPetFireVelocity = 7.f;
// These offsets are in the local space of the entity's node, because AddPoint applies them as
// local positions; the points move along with their owner.
const Vec3 kLauncher{-0.32f, 0.42f, 0.f};        // enemies face the hero, to their left
const Vec3 kSecondHead{-0.3f, 0.62f, 0.f};
const Vec3 kPetLauncher{0.2f, 0.1f, 0.f};         // the riding pet faces right
const Vec3 kSleepMarker{-0.42f, 0.6f, 0.f};  // beside the face, below the badge row

// Returns the animator, not the node, since that is what the entity classes store. With `shown`
// false the skeleton is complete but inactive, so showing it later needs no building.
SkeletonAnimator* AddSkeleton(Node* parent, const char* name, engine::SkeletonDataPtr data, int order, bool shown) {
    Node* n = Node::Create(name, parent);
    auto* sa = n->AddComponent<engine::SkeletonAnimation>(std::move(data));
    sa->sortingLayer = engine::SortingLayer::Entity;
    sa->sortingOrder = order;
    sa->SetAnimation("Idle", true);  // the starting animation, as a skeleton asset sets it
    n->SetActive(shown);
    return n->AddComponent<SkeletonAnimator>();
}

// An empty node that serves as a position only; being a child, it follows its parent.
Node* AddPoint(Node* parent, const char* name, Vec3 at) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition(at);
    return n;
}

// "z Z" in a pale bubble above a sleeping shooter.
Node* AddSleepMarker(Node* parent) {
    Node* n = AddPoint(parent, "SleepMarker", kSleepMarker);
    auto* bubble = n->AddComponent<engine::SpriteRenderer>();
    bubble->sortingLayer = engine::SortingLayer::Effect;
    bubble->sortingOrder = 12;
    bubble->shapes.push_back(Shape::Circle({0.f, 0.f}, 0.2f, Color::Hex(0xE8F1FF)).WithOutline(2.f));
    // The centre lies about 0.28 from the bubble's centre while the two radii add up to 0.26, so
    // this stays a separate dot beside the bubble.
    bubble->shapes.push_back(Shape::Circle({-0.2f, -0.2f}, 0.06f, Color::Hex(0xE8F1FF)).WithOutline(2.f));
    auto* text = n->AddComponent<engine::TextLabel>(std::string("zZ"));
    text->fontSize = 0.2f;
    text->color = Color::Hex(0x3A5A9A);
    text->outlineWidth = 0.f;
    text->sortingLayer = engine::SortingLayer::Effect;
    // One above the bubble's order in the same layer, so the letters are not covered by it.
    text->sortingOrder = 13;
    n->SetActive(false);
    return n;
}

// `speed` and `size` are upper limits; the lower ones are half the speed and 0.6 of the size. The
// impact burst with 2.4 and 0.12 thus draws speeds from 1.2 to 2.4 and sizes from 0.072 to 0.12.
// All particles leave at time 0, and the node starts inactive so that nothing shows before the
// burst is wanted.
engine::ParticleSystem* AddBurst(Node* parent, const char* name, Color from, Color to, int count, float speed,
                                 float size) {
    Node* n = Node::Create(name, parent);
    auto* ps = n->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = false;
    ps->duration = 0.5f;
    ps->bursts = {{0.f, count}};
    ps->startLifetime = {0.3f, 0.6f};
    ps->startSpeed = {speed * 0.5f, speed};
    ps->startSize = {size * 0.6f, size};
    ps->sizeOverLife = {1.f, 1.8f};
    ps->gravity = {0.f, -1.5f};
    ps->drag = 2.f;
    ps->startColor = from;
    ps->endColor = to;
    ps->shapes = {Shape::Circle({0.f, 0.f}, 0.5f, Color(1, 1, 1, 1))};
    ps->sortingLayer = engine::SortingLayer::Effect;
    n->SetActive(false);
    return ps;
}

// Level looks 1 and 2 beside the body (level 0), hidden until the level is reached.
std::vector<engine::Ref<SkeletonAnimator>> LevelSkeletons(Entity* entity, SkeletonAnimator* body) {
    // The node's name stands in when the entity's type is not set, since a template's node is
    // named after its kind.
    std::string kind(ToString(entity->entityType));
    if (kind.empty() || kind == "NONE") kind = entity->GetNode()->Name();
    // The position in this vector is the level, so the order of the pushes matters. Node names
    // count from one: "BodyLevel2" is index 1 and uses look 1.
    std::vector<engine::Ref<SkeletonAnimator>> out{body};
    out.push_back(AddSkeleton(entity->GetNode(), "BodyLevel2", CharacterKit::BuildFor(kind, 1), 0, false));
    out.push_back(AddSkeleton(entity->GetNode(), "BodyLevel3", CharacterKit::BuildFor(kind, 2), 0, false));
    return out;
}

// Kinds not named here, ARCHER for one, fall through to the arrow. The strings returned must match
// the registered keys exactly.
const char* ProjectileOf(const std::string& kind) {
    if (kind == "WIZARD") return "Projectile/Bolt";
    if (kind == "DRAGON" || kind == "DUAL_DRAGON_1") return "Projectile/Fire";
    return "Projectile/Arrow";
}

// --- projectiles and the falling star ------------------------------------------------------------

struct ProjectileLook {
    // The look functions fill this struct by position, so reordering the fields or inserting one
    // would break or shift their values.
    std::vector<Shape> shapes;
    Color sparkFrom, sparkTo;
    float velocity;
};

// Shared by every projectile, so they differ only in look and speed. The impact burst is a hidden
// child of the projectile and is handed to Arrow through destroyPs.
Node* BuildProjectile(Node* parent, const char* name, const ProjectileLook& look) {
    Node* n = Node::Create(name, parent);
    auto* sprite = n->AddComponent<engine::SpriteRenderer>();
    sprite->sortingLayer = engine::SortingLayer::Effect;
    sprite->sortingOrder = 5;
    sprite->shapes = look.shapes;
    auto* arrow = n->AddComponent<Arrow>();
    arrow->velocity = look.velocity;
    arrow->destroyPs = AddBurst(n, "Impact", look.sparkFrom, look.sparkTo, 12, 2.4f, 0.12f);
    return n;
}

ProjectileLook ArrowLook() {
    // Pointing along +x: the flight turns it toward the target.
    return {{Shape::Line({{-0.28f, 0.f}, {0.2f, 0.f}}, 0.04f, Color::Hex(0x8A5A32)),
             Shape::Polygon({{0.2f, 0.07f}, {0.34f, 0.f}, {0.2f, -0.07f}}, Color::Hex(0xD9DDE6)).WithOutline(1.5f),
             Shape::Polygon({{-0.28f, 0.f}, {-0.36f, 0.07f}, {-0.22f, 0.f}, {-0.36f, -0.07f}}, Color::Hex(0x6FBF73))},
            Color::Hex(0xFFF3C4), Color::Hex(0xD7263D, 0.f), kArrowVelocity};
}

ProjectileLook BoltLook() {
    // With +x as the flight direction, the last circle at x = -0.2 lies behind the bolt like a
    // wisp of tail.
    return {{Shape::Circle({0.f, 0.f}, 0.13f, Color::Hex(0xB57BFF)).WithOutline(1.5f),
             Shape::Circle({-0.04f, 0.04f}, 0.05f, Color::Hex(0xF1E4FF)),
             Shape::Circle({-0.2f, 0.f}, 0.06f, Color::Hex(0x8A4FE0, 0.7f))},
            Color::Hex(0xE0C8FF), Color::Hex(0x8A4FE0, 0.f), kArrowVelocity};
}

// The speed is a parameter because enemies and the pet share this look but not the velocity.
ProjectileLook FireLook(float velocity) {
    return {{Shape::Ellipse({-0.06f, 0.f}, {0.36f, 0.22f}, Color::Hex(0xFF8A3C)).WithOutline(1.5f),
             Shape::Circle({0.04f, 0.f}, 0.07f, Color::Hex(0xFFE38A))},
            Color::Hex(0xFFD166), Color::Hex(0xE0482A, 0.f), velocity};
}

Node* BuildStar(Node* parent) {
    Node* n = Node::Create("StarStrike", parent);
    auto* star = n->AddComponent<StarStrikeObject>();
    Node* trail = Node::Create("Trail", n);
    auto* ps = trail->AddComponent<engine::ParticleSystem>();
    ps->loop = true;
    // At 40 particles a second, each living 0.2 to 0.4 seconds, about 12 are alive at once.
    ps->emissionRate = 40.f;
    ps->startLifetime = {0.2f, 0.4f};
    ps->startSpeed = {0.2f, 0.6f};
    ps->startSize = {0.08f, 0.16f};
    ps->gravity = {0.f, 0.f};
    ps->startColor = Color::Hex(0xFFE38A);
    ps->endColor = Color::Hex(0xFF9F1C, 0.f);
    ps->shapes = {Shape::Circle({0.f, 0.f}, 0.5f, Color(1, 1, 1, 1))};
    ps->sortingLayer = engine::SortingLayer::Effect;
    star->anim = AddSkeleton(n, "Anim", CharacterKit::BuildFor("SPELL_STAR_STRIKE"), 30, true);
    return n;
}

}  // namespace

void RegisterKindTemplates() {
    engine::Prefabs::Register("Projectile/Arrow", [](Node* p) { return BuildProjectile(p, "Arrow", ArrowLook()); });
    engine::Prefabs::Register("Projectile/Bolt", [](Node* p) { return BuildProjectile(p, "Bolt", BoltLook()); });
    engine::Prefabs::Register("Projectile/Fire",
                              [](Node* p) { return BuildProjectile(p, "Fire", FireLook(kArrowVelocity)); });
    engine::Prefabs::Register("Projectile/PetFire",
                              [](Node* p) { return BuildProjectile(p, "PetFire", FireLook(kPetFireVelocity)); });
    engine::Prefabs::Register("Effect/StarStrike", [](Node* p) { return BuildStar(p); });
}

// The tests are independent, not an else chain: an entity that passes several casts collects the
// values of each block, and a later block overwrites what an earlier one set. `body` is used only
// as the level 0 entry of the level skeletons.
void ConfigureOwnClassKind(Entity* entity, SkeletonAnimator* body) {
    Node* n = entity->GetNode();
    std::string kind = n->Name();  // the template's node is named after its kind
    if (auto* range = dynamic_cast<RangeEnemy*>(entity)) {
        range->launcherPosition = AddPoint(n, "Launcher", kLauncher);
        // Chosen from the node's name, so a node renamed before this call would fall back to the
        // arrow.
        range->arrowTemplate = ProjectileOf(kind);
        range->sleepSprite = AddSleepMarker(n);
        range->sleepWhenHigherFloor = 4;
        range->delayWhenAttack = 0.2f;
    }
    // Only the second head is set up here: it has its own launch point, animation, projectile and
    // delay beside the first head's.
    if (auto* dual = dynamic_cast<DualDragon*>(entity)) {
        dual->launcherPosition2 = AddPoint(n, "Launcher2", kSecondHead);
        dual->attack2Anim = AnimationDefine::ActionAnimation::Attack2;
        dual->arrowTemplate2 = "Projectile/Fire";
        dual->delayWhenAttack2 = 0.2f;
    }
    if (auto* bee = dynamic_cast<Bee*>(entity)) {
        bee->levelSkeletons = LevelSkeletons(entity, body);
    }
    if (auto* boss = dynamic_cast<BossEntity*>(entity)) {
        boss->levelSkeletons = LevelSkeletons(entity, body);
        boss->sleepWhenHigherFloor = 4;
    }
    if (auto* spider = dynamic_cast<Spider*>(entity))
        spider->web = AddSkeleton(n, "Web", CharacterKit::BuildFor("FX_WEB"), 15, false);
    if (auto* bomber = dynamic_cast<BomberMan*>(entity))
        bomber->bombPs = AddBurst(n, "BombPs", Color::Hex(0xFFD166), Color::Hex(0x5A4030, 0.f), 40, 4.5f, 0.3f);
    if (auto* pet = dynamic_cast<PetDragon*>(entity)) {
        pet->launcherPosition = AddPoint(n, "Launcher", kPetLauncher);
        pet->arrowTemplate = "Projectile/PetFire";
        // PetDragon takes this percentage of the hero's strength, rounded toward zero: a hero of
        // 255 gives a pet of 25.
        pet->percentDamage = 10;
        pet->delayWhenAttack = 0.2f;
        // PetDragon::Update shows the label again once the hatched pet has reached the hero.
        if (auto* label = pet->strengthText.Get()) label->GetNode()->SetActive(false);  // the egg shows no number
    }
}

/*
 * Builds floors, towers, the hero and the occupants as node trees in code, and registers each
 * builder under a name. RegisterWorldTemplates has to run before anything is instantiated by those
 * names; a tower, for instance, only stores the name of its floor template and asks for copies
 * later. Each builder creates the node, adds its main component, then hangs labels, skeletons and
 * effects below it and stores them in the component's fields. Parts that are shown only at times
 * are handed over inactive.
 */
#include "world/WorldTemplates.h"

#include <map>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/Prefabs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TapArea.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "meta/Chatbox.h"
#include "meta/SpeechBubble.h"
#include "meta/WorldBubble.h"
#include "presentation/SkeletonAnimator.h"
#include "presentation/art/CharacterKit.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/FloorBadges.h"
#include "world/KindTable.h"
#include "world/KindTemplates.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;
using engine::Vec3;

namespace {

// Bobs the tutorial hand towards what it points at while it is shown.
class HandBob : public engine::Component {
public:
    void OnEnable() override {
        // Moves its own node towards an absolute local position, so it belongs on a child whose
        // rest position is zero, not on the node that places the hand.
        if (engine::Node* n = GetNode())
            bob = engine::Tween::LocalMove(n, {0.f, -0.12f, 0.f}, 0.45f).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true);
    }
    void OnDisable() override {
        bob.Kill(false);
        // Back to rest, so the next showing starts its swing from zero and not from wherever this
        // one stopped.
        if (engine::Node* n = GetNode()) n->SetLocalPosition({});
    }

private:
    engine::TweenHandle bob;
};

// --- editor values -------------------------------------------------------------------------
struct TowerLook {
    // The tables below fill these by position, so the order matters. stone is the top of the wall
    // gradient and stoneDark its bottom; roof also colours the enemy's banner.
    Color stone, stoneDark, roof, window;
};
const TowerLook kPlayerTower{Color::Hex(0xE8D9B5), Color::Hex(0xB89F76), Color::Hex(0x3C78C8), Color::Hex(0xFFE08A)};
const TowerLook kEnemyTower{Color::Hex(0x8D8A99), Color::Hex(0x5E5B6E), Color::Hex(0xA83A3A), Color::Hex(0xFFB35C)};
// Badge colours: the item colour goes to every occupant that is not an enemy at creation, and the
// shield colour serves both the hero's armour and an enemy's shield.
constexpr Color kHeroBadge = Color::Hex(0x2F6FD6);
constexpr Color kEnemyBadge = Color::Hex(0xC8383A);
constexpr Color kItemBadge = Color::Hex(0xE2A417);
constexpr Color kShieldBadge = Color::Hex(0x6B7A8F);

// Makes a rounded plate with an empty text over it; text order 11 against plate order 10 keeps the
// number readable. The node is returned, not the text, because callers may need either component.
Node* MakeLabel(Node* parent, const char* name, Vec3 at, Color badge, float scale = 1.f) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition(at);
    n->SetLocalScale({scale, scale, 1.f});
    auto* plate = n->AddComponent<engine::SpriteRenderer>();
    plate->shapes.push_back(Shape::RoundedRect({0.f, 0.f}, {0.62f, 0.34f}, 0.15f, badge).WithOutline(2.f));
    plate->sortingLayer = engine::SortingLayer::Effect;
    plate->sortingOrder = 10;
    auto* text = n->AddComponent<engine::TextLabel>();
    text->fontSize = 0.3f;
    text->sortingLayer = engine::SortingLayer::Effect;
    text->sortingOrder = 11;
    return n;
}

// A single burst of 14 drops, thrown outwards and pulled down by gravity. All start at time 0 and
// live at most 0.6 s, which is also the duration of the system.
engine::ParticleSystem* MakeBlood(Node* parent) {
    Node* n = Node::Create("DiePs", parent);
    n->SetLocalPosition({0.f, 0.5f, 0.f});
    auto* ps = n->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = false;
    ps->duration = 0.6f;
    ps->bursts = {{0.f, 14}};
    ps->startLifetime = {0.35f, 0.6f};
    ps->startSpeed = {1.5f, 3.2f};
    ps->startSize = {0.06f, 0.12f};
    ps->gravity = {0.f, -7.f};
    ps->startColor = Color::Hex(0xD7263D);
    // Alpha zero at the end lets the drops fade out instead of vanishing.
    ps->endColor = Color::Hex(0x8E1B2A, 0.f);
    ps->shapes = {Shape::Circle({0.f, 0.f}, 0.5f, Color(1, 1, 1, 1))};
    ps->sortingLayer = engine::SortingLayer::Effect;
    // Handed over inactive, so the node has to be activated before the burst can be seen.
    n->SetActive(false);
    return ps;
}

// Puts the skeleton and its animator on one node, the skeleton first so that it is already there
// when the animator is added. The order places it among the entity's layers: shadow -5, body 0,
// effects 20 and up.
SkeletonAnimator* MakeSkeleton(Node* parent, const char* name, engine::SkeletonDataPtr data, int order = 0) {
    Node* n = Node::Create(name, parent);
    auto* sa = n->AddComponent<engine::SkeletonAnimation>(std::move(data));
    sa->sortingLayer = engine::SortingLayer::Entity;
    sa->sortingOrder = order;
    return n->AddComponent<SkeletonAnimator>();
}

// Characters are drawn a little under their rig size, so a badge row fits above every head.
void ScaleBodies(Node* entity) {
    // Touches only direct children that carry a skeleton, so badges and shadow keep their size. It
    // replaces their scale instead of multiplying it, and skeletons added after this call are
    // missed.
    const float k = Floor::DefaultLayout().bodyScale;
    for (auto& child : entity->Children())
        if (child->GetComponent<engine::SkeletonAnimation>()) child->SetLocalScale({k, k, 1.f});
}

// --- floors and towers ------------------------------------------------------------------------

Node* BuildFloor(Node* parent, bool enemy) {
    // The floor's origin is the middle of its bottom edge. Shapes are given by centre and size,
    // which is why the wall sits at h / 2; Tower relies on this origin when it stacks floors and
    // grows a new one from height zero.
    const Floor::Layout& L = Floor::DefaultLayout();
    const TowerLook& look = enemy ? kEnemyTower : kPlayerTower;
    Node* n = Node::Create(enemy ? "EnemyFloor" : "PlayerFloor", parent);
    auto* slab = n->AddComponent<engine::SpriteRenderer>();
    slab->sortingLayer = engine::SortingLayer::Default;
    float h = L.floorHeight, w = L.width;
    slab->shapes.push_back(Shape::Rect({0.f, h / 2.f}, {w, h}, look.stone).WithOutline(2.f));
    // Must directly follow the wall's push, since back() means the last shape added.
    slab->shapes.back().gradientBottom = look.stoneDark;
    slab->shapes.push_back(Shape::Rect({0.f, 0.06f}, {w + 0.12f, 0.14f}, look.stoneDark).WithOutline(2.f));
    for (float x : {-0.7f, 0.7f}) {
        Shape win = Shape::RoundedRect({x, h * 0.62f}, {0.22f, 0.36f}, 0.1f, look.window);
        win.WithOutline(2.f);
        slab->shapes.push_back(win);
    }
    auto* floor = n->AddComponent<Floor>();
    floor->enemyDistance = L.enemyDistance;
    // Three anchors for the occupants, all raised by the same 0.6 over the layout's values so that
    // they keep their relative heights.
    Node* pp = Node::Create("PlayerPosition", n);
    pp->SetLocalPosition(L.playerPosition + Vec3{0.f, 0.6f, 0.f});
    Node* pb = Node::Create("PlayerPositionJumpBack", n);
    pb->SetLocalPosition(L.playerPositionJumpBack + Vec3{0.f, 0.6f, 0.f});
    Node* holder = Node::Create("EnemyHolder", n);
    holder->SetLocalPosition(L.enemyHolder + Vec3{0.f, 0.6f, 0.f});
    floor->playerPosition = pp;
    floor->playerPositionJumpBack = pb;
    floor->enemyHolder = holder;

    Node* lock = Node::Create("Lock", n);
    lock->SetLocalPosition({0.f, h * 0.55f, 0.f});
    auto* lockSprite = lock->AddComponent<engine::SpriteRenderer>();
    lockSprite->sortingLayer = engine::SortingLayer::Effect;
    // A dim veil over the floor and a padlock in its upper left corner, clear of the occupants.
    lockSprite->shapes.push_back(Shape::RoundedRect({0.f, 0.f}, {w - 0.1f, h - 0.1f}, 0.12f, Color(0.1f, 0.1f, 0.18f, 0.4f)));
    // Relative to the lock node, which itself sits at 0.55 h, so the padlock is centred about 0.73
    // h above the floor's base.
    const Vec2 padlock{-w / 2.f + 0.3f, h * 0.18f};
    Shape shackle = Shape::Line({padlock + Vec2{-0.11f, 0.04f}, padlock + Vec2{-0.11f, 0.17f}, padlock + Vec2{0.f, 0.25f},
                                 padlock + Vec2{0.11f, 0.17f}, padlock + Vec2{0.11f, 0.04f}},
                                0.06f, Color::Hex(0xD9DDE6));
    shackle.WithOutline(2.f);
    // The shackle goes in before the body so that the body covers its open ends: they stop at
    // 0.04, while the body reaches up to -0.05 + 0.13 = 0.08.
    lockSprite->shapes.push_back(shackle);
    lockSprite->shapes.push_back(Shape::RoundedRect(padlock + Vec2{0.f, -0.05f}, {0.34f, 0.26f}, 0.06f, Color::Hex(0xF2C94C)).WithOutline(2.f));
    lockSprite->shapes.push_back(Shape::Circle(padlock + Vec2{0.f, -0.04f}, 0.04f, Color::Hex(0x2B2140)));
    lock->SetActive(false);
    floor->lockSprite = lock;

    Node* focus = Node::Create("Focus", n);
    auto* focusSprite = focus->AddComponent<engine::SpriteRenderer>();
    focusSprite->sortingLayer = engine::SortingLayer::Effect;
    focusSprite->shapes.push_back(Shape::RoundedRect({0.f, h / 2.f}, {w + 0.1f, h + 0.1f}, 0.1f, Color(1, 0.95f, 0.55f, 0.2f)));
    const float gx = w / 2.f + 0.02f, gy0 = -0.02f, gy1 = h + 0.02f;
    // The first corner is repeated at the end to close the frame, which runs 0.02 outside the wall
    // on all sides.
    focusSprite->shapes.push_back(
        Shape::Line({{-gx, gy0}, {gx, gy0}, {gx, gy1}, {-gx, gy1}, {-gx, gy0}}, 0.07f, Color::Hex(0xFFD84A)));
    focus->SetActive(false);
    floor->focusHighlight = focus;
    // A pointing hand above the first occupant, bobbing towards it.
    Node* hand = Node::Create("Hand", n);
    hand->SetLocalPosition({-0.45f, 0.55f, 0.f});
    // The drawing sits on a child of its own: the bobbing moves that child around zero, while the
    // parent keeps the hand's place on the floor.
    Node* handShape = Node::Create("Shape", hand);
    auto* handSprite = handShape->AddComponent<engine::SpriteRenderer>();
    handSprite->sortingLayer = engine::SortingLayer::Foreground;
    handSprite->sortingOrder = 40;
    const Color skin = Color::Hex(0xFFE0C2);
    // Later shapes cover earlier ones: the finger points down from y 0.02, where the palm hides
    // its root, then come thumb and cuff.
    handSprite->shapes.push_back(Shape::Capsule({0.f, 0.02f}, {0.f, -0.3f}, 0.11f, skin).WithOutline(2.f));
    handSprite->shapes.push_back(Shape::RoundedRect({0.02f, 0.16f}, {0.3f, 0.28f}, 0.09f, skin).WithOutline(2.f));
    handSprite->shapes.push_back(Shape::Capsule({-0.13f, 0.16f}, {-0.2f, 0.04f}, 0.08f, skin).WithOutline(2.f));
    handSprite->shapes.push_back(Shape::RoundedRect({0.02f, 0.36f}, {0.34f, 0.14f}, 0.04f, Color::Hex(0x3A7BD5)).WithOutline(2.f));
    handShape->AddComponent<HandBob>();
    hand->SetActive(false);
    floor->handTutorial = hand;

    n->AddComponent<FloorBadges>();
    // The tap area matches the wall rectangle exactly, so the gap between two storeys takes no
    // taps.
    auto* tap = n->AddComponent<engine::TapArea>(Vec2{w, h}, Vec2{0.f, h / 2.f});
    // The handler keeps a Ref instead of the bare pointer, so a tap that comes after the floor is
    // gone does nothing.
    engine::Ref<Floor> ref(floor);
    tap->onTap = [ref] {
        if (auto* f = ref.Get()) f->OnTap();
    };
    return n;
}

Node* BuildTower(Node* parent, bool enemy) {
    // Makes a tower with a roof but no floors; those come later through Tower's own methods.
    const Floor::Layout& L = Floor::DefaultLayout();
    const TowerLook& look = enemy ? kEnemyTower : kPlayerTower;
    Node* n = Node::Create(enemy ? "EnemyTower" : "PlayerTower", parent);
    auto* base = n->AddComponent<engine::SpriteRenderer>();
    base->sortingLayer = engine::SortingLayer::Background;
    base->sortingOrder = 5;
    base->shapes.push_back(Shape::Shadow({0.f, 0.f}, {L.width + 0.9f, 0.45f}));
    auto* tower = n->AddComponent<Tower>();
    // Must be one of the names registered in RegisterWorldTemplates; otherwise Tower falls back to
    // bare floors without any drawing.
    tower->playerFloorTemplate = enemy ? "Floor/Enemy" : "Floor/Player";
    // Taken from the layout the floors are drawn with, so that the storey step fits their real
    // height.
    tower->floorHeight = L.floorHeight;
    tower->floorDistance = L.floorDistance;
    // Growth overshoots a little and settles; removal drops and lands softly.
    tower->curveAddFloor = engine::Curve({{0.f, 0.f, 0.f, 2.2f}, {0.7f, 1.08f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
    tower->curveRemoveFloor = engine::Curve({{0.f, 0.f, 0.f, 0.f}, {1.f, 1.f, 2.f, 0.f}});
    Node* holder = Node::Create("FloorHolder", n);
    tower->floorHolder = holder;
    // The roof shares the holder with the floors, because Tower moves it in the same local space
    // and sorts it as their last sibling. It starts at the origin, the right place for zero
    // floors, and rises one step with each floor added.
    Node* roof = Node::Create("Roof", holder);
    auto* roofSprite = roof->AddComponent<engine::SpriteRenderer>();
    roofSprite->sortingOrder = 2;
    float w = L.width;
    if (enemy) {
        // Crenellated top with a dark banner.
        roofSprite->shapes.push_back(Shape::Rect({0.f, 0.18f}, {w + 0.2f, 0.36f}, look.stoneDark).WithOutline(2.f));
        // Five merlons at -0.96, -0.48, 0, 0.48 and 0.96; each is 0.28 wide, which leaves gaps of
        // 0.2.
        for (int i = -2; i <= 2; ++i)
            roofSprite->shapes.push_back(Shape::Rect({float(i) * 0.48f, 0.48f}, {0.28f, 0.26f}, look.stone).WithOutline(2.f));
        roofSprite->shapes.push_back(Shape::Line({{0.f, 0.6f}, {0.f, 1.3f}}, 0.05f, Color::Hex(0x3B2F2F)));
        // The banner hangs from the tip of the pole at 1.3 down to 1.0 and points to the right.
        roofSprite->shapes.push_back(Shape::Polygon({{0.f, 1.3f}, {0.5f, 1.15f}, {0.f, 1.0f}}, look.roof).WithOutline(2.f));
    } else {
        // The gable overhangs the wall by 0.25 on each side, and the ball at 1.3 sits on its peak
        // at 1.25.
        roofSprite->shapes.push_back(Shape::Polygon({{-w / 2.f - 0.25f, 0.f}, {w / 2.f + 0.25f, 0.f}, {0.f, 1.25f}}, look.roof).WithOutline(2.f));
        roofSprite->shapes.push_back(Shape::Circle({0.f, 1.3f}, 0.09f, Color::Hex(0xF2C94C)).WithOutline(2.f));
    }
    tower->roof = roof;
    return n;
}

// --- the hero ---------------------------------------------------------------------------------

Node* BuildPlayer(Node* parent) {
    Node* n = Node::Create("Hero", parent);
    auto* shadow = n->AddComponent<engine::SpriteRenderer>();
    shadow->sortingLayer = engine::SortingLayer::Entity;
    shadow->sortingOrder = -5;
    shadow->shapes.push_back(Shape::Shadow({0.f, 0.f}, {0.75f, 0.2f}));
    auto* hero = n->AddComponent<Player>();
    hero->jumpPower = 1.f;
    // The label node is kept in a variable because the speech bubble further down needs its plate,
    // not only its text.
    Node* label = MakeLabel(n, "StrengthText", {0.f, Entity::kLabelHeight, 0.f}, kHeroBadge);
    hero->strengthText = label->GetComponent<engine::TextLabel>();
    Node* armor = MakeLabel(n, "ArmorText", {0.42f, Entity::kLabelHeight, 0.f}, kShieldBadge);
    hero->armorText = armor->GetComponent<engine::TextLabel>();
    // Both effects stay hidden until needed. Orders 20 and 21 put them in front of the shadow and
    // the level-up in front of the breaking armour.
    auto* broken = MakeSkeleton(n, "BrokenArmorEffect", CharacterKit::BuildFor("FX_BROKEN"), 20);
    broken->GetNode()->SetActive(false);
    hero->brokenArmorEffect = broken;
    auto* levelUp = MakeSkeleton(n, "LevelUpEffect", CharacterKit::BuildFor("FX_LEVEL_UP"), 21);
    levelUp->GetNode()->SetActive(false);
    hero->levelUpEffect = levelUp;
    Node* pet = Node::Create("PetPosition", n);
    pet->SetLocalPosition({-0.45f, 0.55f, 0.f});
    hero->petPosition = pet;
    hero->chatBox = SpeechBubble::BuildWorld(n, {-0.15f, 1.62f, 0.f}, 1.2f);
    // What he says stays above his number, wherever the floor's badges put it.
    if (auto* paper = hero->chatBox->GetComponent<WorldBubble>())
        paper->clearOf = label->GetComponent<engine::SpriteRenderer>();
    return n;
}

// --- occupants ------------------------------------------------------------------------------------

Node* BuildEntity(Node* parent, EntityType type) {
    // One string names the node and selects the skeleton, and the same ToString text ends the
    // template's name, so changing it affects all three.
    std::string kind(ToString(type));
    Node* n = Node::Create(kind, parent);
    auto* shadow = n->AddComponent<engine::SpriteRenderer>();
    shadow->sortingLayer = engine::SortingLayer::Entity;
    shadow->sortingOrder = -5;
    shadow->shapes.push_back(Shape::Shadow({0.f, 0.f}, {0.65f, 0.18f}));
    // The factory adds the component that fits the type to this node; the parts built below are
    // then stored in its fields.
    Entity* entity = FactoryFor(type)(n);
    // The side at creation decides the look: enemies get the red badge and a blood burst,
    // everything else the item badge and no blood.
    Faction side = FactionAtCreation(type);
    Color badge = side == Faction::ENEMY ? kEnemyBadge : kItemBadge;
    Node* label = MakeLabel(n, "StrengthText", {0.f, Entity::kLabelHeight, 0.f}, badge);
    entity->strengthText = label->GetComponent<engine::TextLabel>();
    auto* body = MakeSkeleton(n, "Body", CharacterKit::BuildFor(kind));
    entity->skeletonAnimator = body;
    if (side == Faction::ENEMY) entity->diePs = MakeBlood(n);
    // Tested by class and not by type, so a kind derived from EnemyShield gets the shield number
    // and the breaking effect as well.
    if (auto* shield = dynamic_cast<EnemyShield*>(entity)) {
        Node* s = MakeLabel(n, "ShieldText", {0.36f, Entity::kLabelHeight, 0.f}, kShieldBadge);
        shield->shieldText = s->GetComponent<engine::TextLabel>();
        auto* broken = MakeSkeleton(n, "BrokenShieldEffect", CharacterKit::BuildFor("FX_BROKEN"), 20);
        broken->GetNode()->SetActive(false);
        shield->brokenArmorEffect = broken;
    }
    if (auto* wolf = dynamic_cast<WereWolf*>(entity)) wolf->skeletonRoot = body->GetNode();
    // Runs once label, body and effects are in place, so the kind's own setup can rely on them.
    // Scaling comes last so that it also reaches skeletons hung directly on the entity during that
    // setup.
    ConfigureKind(entity, body);
    ScaleBodies(n);
    return n;
}

}  // namespace

// A type without an entry in the kind table becomes a plain Enemy, so the result can be called
// without a check.
KindFactory FactoryFor(EntityType type) {
    KindFactory f = KindTable(type);
    if (f) return f;
    return [](Node* n) -> Entity* { return n->AddComponent<Enemy>(); };
}

void RegisterWorldTemplates() {
    engine::Prefabs::Register("Floor/Player", [](Node* p) { return BuildFloor(p, false); });
    engine::Prefabs::Register("Floor/Enemy", [](Node* p) { return BuildFloor(p, true); });
    engine::Prefabs::Register("Tower/Player", [](Node* p) { return BuildTower(p, false); });
    engine::Prefabs::Register("Tower/Enemy", [](Node* p) { return BuildTower(p, true); });
    engine::Prefabs::Register("Player", [](Node* p) { return BuildPlayer(p); });
    RegisterKindTemplates();  // projectiles and the falling star
    // Starts at 1, so the type with value 0 gets no template. Each closure captures its own copy
    // of type, which keeps the builders apart after the loop has moved on.
    for (size_t i = 1; i < kEntityTypeCount; ++i) {
        auto type = static_cast<EntityType>(i);
        engine::Prefabs::Register("Entity/" + std::string(ToString(type)), [type](Node* p) { return BuildEntity(p, type); });
    }
}

Node* BuildJumpEffect(Node* parent) {
    // A puff of dust at the feet, restarted from the beginning at every take-off and landing.
    Node* n = Node::Create("JumpEffect", parent);
    // Ten specks burst at once, slowed by drag. They swell from 0.6 to 1.4 times their size, so
    // the largest ends near 0.22 x 1.4 = 0.31.
    auto* ps = n->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->duration = 0.4f;
    ps->bursts = {{0.f, 10}};
    ps->startLifetime = {0.3f, 0.5f};
    ps->startSpeed = {0.8f, 1.6f};
    ps->direction = 90.f;
    ps->spread = 160.f;
    ps->gravity = {0.f, -1.f};
    ps->drag = 2.f;
    ps->startSize = {0.12f, 0.22f};
    ps->sizeOverLife = {0.6f, 1.4f};
    ps->startColor = Color::Hex(0xF3EBDD, 0.9f);
    // Same colour as at the start with alpha falling from 0.9 to 0, so the dust thins out without
    // changing its tint.
    ps->endColor = Color::Hex(0xF3EBDD, 0.f);
    ps->shapes = {Shape::Circle({0.f, 0.f}, 0.5f, Color(1, 1, 1, 1))};
    ps->sortingLayer = engine::SortingLayer::Effect;
    n->SetActive(false);
    return n;
}

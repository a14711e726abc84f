#include "world/FloorBadges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "presentation/MinusStrengthText.h"
#include "presentation/TextMetrics.h"
#include "presentation/art/CharacterKit.h"
#include "world/BossEntity.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/PetDragon.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

// Rig units of the humanoid from the feet to the top of the head gear, at size 1.
constexpr float kHumanoidHead = 0.98f;
constexpr float kItemHead = 0.42f;

struct Badge {
    Node* node = nullptr;
    engine::TextLabel* text = nullptr;
    engine::SpriteRenderer* plate = nullptr;
    bool Valid() const { return node && text && node->ActiveInHierarchy() && !text->text.empty(); }
};

Badge BadgeOf(engine::TextLabel* label) {
    Badge b;
    if (!label) return b;
    b.node = label->GetNode();
    b.text = label;
    b.plate = b.node->GetComponent<engine::SpriteRenderer>();
    return b;
}

struct Group {
    Entity* owner = nullptr;
    Badge main, side;
    bool hidden = false;  // no room for it on screen this frame
    int below = -1;       // the group it was stacked on
    bool carries = false;  // another sits on it: it must not lag behind its place
    float cx = 0.f;       // world x of the badge: the owner's, slid aside a little when crowded
    float ownerX = 0.f;
    float preferred = 0;  // world y of the lowest bottom edge (just above the head)
    float y = 0;          // world y of the bottom edge, after stacking
    float mainW = 0, sideW = 0, h = 0;
    float Left() const { return cx - mainW / 2.f; }
    float Right() const { return cx + mainW / 2.f + (sideW > 0 ? FloorBadges::kGap + sideW : 0.f); }
};

float PlateWidth(const std::string& text, float fit) {
    float w = FloorBadges::TextWidth(text, FloorBadges::kFontSize * fit) + FloorBadges::kPadding * fit;
    return std::max(w, FloorBadges::kMinWidth * fit);
}

// Armour and shield badges carry a small shield left of their number.
float IconWidth(float fit) { return FloorBadges::kHeight * FloorBadges::kSideScale * 0.8f * fit; }
float SideWidth(const std::string& text, float fit) {
    float f = fit * FloorBadges::kSideScale;
    return FloorBadges::TextWidth(text, FloorBadges::kFontSize * f) + FloorBadges::kPadding * f + IconWidth(fit);
}

// Shows or hides a badge's number and plate (presentation only), and whatever rides on the
// badge (the beatable mark on its rim): a hidden badge leaves nothing of itself behind.
void Show(const Badge& b, bool on) {
    if (b.text) b.text->SetEnabled(on);
    if (b.plate) b.plate->SetEnabled(on && b.Valid());
    if (b.node)
        for (auto& child : b.node->Children())
            if (auto* rider = child->GetComponent<engine::SpriteRenderer>()) rider->SetEnabled(on);
}

// The hero between take-off and landing: attached to the point he flies to, not on it yet.
bool Airborne(const Entity* e) {
    return engine::Component::Cast<Player>(e) && e->GetNode()->LocalPosition().Length() > FloorBadges::kLandedSlack;
}

// The badge's label node sits at `world` (its centre); it glides there unless far away.
void Place(Node* node, const Entity* owner, Vec2 world, bool glide) {
    Node* parent = node->GetParent();
    if (!parent) return;
    Vec2 local = parent->InverseTransformPoint(world);
    Vec3 now = node->LocalPosition();
    Vec2 cur{now.x, now.y};
    Vec2 d = local - cur;
    float k = glide ? std::min(1.f, FloorBadges::kFollowRate * engine::Time::unscaledDeltaTime) : 1.f;
    // Rising clears a badge that now stands in the way: at once. Settling lower glides; sideways
    // a badge moves at once, so it never trails past its floor's side or the screen's edge.
    if (d.Length() > 1.5f || d.y > 0.f) k = 1.f;
    (void)owner;
    node->SetLocalPosition({local.x, cur.y + d.y * k, now.z});
}

// Sizes a badge whose number sits `textShift` right of the plate's centre (room for an icon).
void Size(const Badge& b, float fontSize, float w, float h, float icon = 0.f) {
    b.text->fontSize = fontSize;
    if (!b.plate || b.plate->shapes.empty()) return;
    b.plate->shapes[0].offset = {-icon / 2.f, 0.f};
    b.plate->shapes[0].size = {w, h};
    b.plate->shapes[0].cornerRadius = h * 0.44f;
    b.plate->shapes.resize(1);
    if (icon <= 0.f) return;
    float s = icon * 0.8f, x = -w / 2.f - icon / 2.f + icon * 0.62f;
    engine::Shape shield = engine::Shape::Polygon({{x - s / 2.f, s * 0.5f}, {x + s / 2.f, s * 0.5f}, {x + s / 2.f, 0.f},
                                                   {x, -s * 0.6f}, {x - s / 2.f, 0.f}},
                                                  engine::Color::Hex(0xE3E8F0));
    shield.WithOutline(1.5f);
    b.plate->shapes.push_back(shield);
}

}  // namespace

float FloorBadges::TextWidth(const std::string& text, float fontSize) { return TextMetrics::NumberWidth(text, fontSize); }

namespace {

// The catalogue of looks never changes while the game runs: each badge asks every frame, so the
// looks of the hero's levels and of each kind's first levels are found once.
const CharacterLook& HeroLook(int level) {
    static const std::array<const CharacterLook*, 4> looks = {
        &CharacterKit::LookFor("HERO_0"), &CharacterKit::LookFor("HERO_1"), &CharacterKit::LookFor("HERO_2"),
        &CharacterKit::LookFor("HERO_3")};
    return *looks[size_t(std::clamp(level, 0, 3))];
}

const CharacterLook& KindLook(EntityType type, int level) {
    constexpr int kLevels = 3;
    static const std::vector<const CharacterLook*> looks = [] {
        std::vector<const CharacterLook*> all;
        for (size_t t = 0; t < kEntityTypeNames.size(); ++t)
            for (int l = 0; l < kLevels; ++l) all.push_back(&CharacterKit::LookFor(kEntityTypeNames[t], l));
        return all;
    }();
    const size_t t = static_cast<size_t>(type);
    if (t >= kEntityTypeNames.size() || level < 0 || level >= kLevels) return CharacterKit::LookFor(ToString(type), level);
    return *looks[t * kLevels + size_t(level)];
}

}  // namespace

float FloorBadges::HeadHeight(const Entity* entity) {
    if (!entity) return 0.f;
    float body = Floor::DefaultLayout().bodyScale;
    if (auto* hero = engine::Component::Cast<Player>(entity)) {
        const CharacterLook& look = HeroLook(hero->CurrentLevel());
        return kHumanoidHead * look.size * body;
    }
    int level = 0;
    if (auto* boss = engine::Component::Cast<BossEntity>(entity)) level = boss->CurrentLevel();
    const CharacterLook& look = KindLook(entity->entityType, level);
    float grown = 1.f;  // a risen werewolf stands taller
    if (auto* wolf = engine::Component::Cast<WereWolf>(entity))
        if (engine::Node* root = wolf->skeletonRoot.Get()) grown = std::max(1.f, root->LocalScale().y);
    return (look.item != ItemKind::NONE ? kItemHead : kHumanoidHead) * look.size * body * grown;
}

void FloorBadges::LateUpdate() {
    if (engine::Engine::Get().Watched()) Layout(true);
}

void FloorBadges::Layout(bool glide) {
    Floor* floor = GetComponent<Floor>();
    Node* self = GetNode();
    if (!floor || !self) return;

    std::vector<Group> groups;
    auto add = [&](Entity* e, engine::TextLabel* sideLabel, bool flying = false) {
        if (!e || !e->GetNode() || !e->GetNode()->ActiveInHierarchy()) return;
        Group g;
        g.owner = e;
        g.main = BadgeOf(e->strengthText.Get());
        // A dead owner's number is gone: so is its plate.
        if (g.main.plate) g.main.plate->SetEnabled(g.main.Valid());
        if (!g.main.Valid()) return;
        g.side = BadgeOf(sideLabel);
        if (!g.side.Valid()) g.side = Badge{};
        // In the air the hero's numbers would sweep across every badge on his way: they show
        // again as he lands.
        Show(g.main, !flying);
        if (g.side.node) Show(g.side, !flying);
        if (flying) return;
        Vec3 p = e->Position();
        g.cx = g.ownerX = p.x;
        g.preferred = p.y + HeadHeight(e) + kGap;
        groups.push_back(g);
    };
    for (Entity* e : floor->Enemies()) {
        engine::TextLabel* side = nullptr;
        if (auto* shield = engine::Component::Cast<EnemyShield>(e)) side = shield->shieldText.Get();
        add(e, side);
    }
    // The hero once he is attached to one of this floor's points (he is while landing too).
    for (Node* point : {floor->playerPosition.Get(), floor->playerPositionJumpBack.Get()}) {
        if (!point) continue;
        for (auto& child : point->Children())
            if (auto* hero = child->GetComponent<Player>()) {
                const bool flying = Airborne(hero);
                add(hero, hero->armorText.Get(), flying);
                if (PetDragon* pet = hero->GetPet()) add(pet, nullptr, flying);  // the pet rides with him
            }
    }
    if (groups.empty()) return;

    // The storey's top: badges stay clear of the feet and the loss texts of the floor above.
    const Floor::Layout& L = Floor::DefaultLayout();
    float scaleY = self->LossyScale().y;
    float cap = self->Position().y + (L.floorHeight + L.floorDistance) * std::max(scaleY, 0.f);
    // Under the roof there is no floor above to keep clear of.
    if (Tower* tower = floor->parentTower.Get(); tower && tower->FloorCount() > 0 && tower->GetFloor(tower->FloorCount() - 1) == floor)
        cap += kRoofRoom;

    // Badges stay over their floor and wholly on screen (a cut number reads as another one).
    float bandLeft = self->Position().x - L.width / 2.f * std::fabs(self->LossyScale().x) + kEdgeMargin;
    float bandRight = self->Position().x + L.width / 2.f * std::fabs(self->LossyScale().x) - kEdgeMargin;
    if (engine::Camera* cam = engine::Camera::Main()) {
        engine::Rect view = cam->VisibleWorldRect();
        bandLeft = std::max(bandLeft, view.x + kEdgeMargin);
        bandRight = std::min(bandRight, view.x + view.w - kEdgeMargin);
    }
    // Moves a group sideways into the band; one that cannot fit is hidden for now.
    auto keepInBand = [&](Group& g) {
        if (g.Right() - g.Left() > bandRight - bandLeft) {
            g.hidden = true;
            return;
        }
        g.hidden = false;
        if (g.Right() > bandRight) g.cx -= g.Right() - bandRight;
        if (g.Left() < bandLeft) g.cx += bandLeft - g.Left();
    };

    float fit = 1.f;
    for (int attempt = 0; attempt < 8; ++attempt) {
        for (Group& g : groups) {
            // A label that pulses (a gain) is planned at its current size.
            // Each badge at its own pulse: armour pulses on its own when it is gained.
            const float sidePulse = g.side.node ? std::max(1.f, g.side.node->LocalScale().x) : 1.f;
            float f = fit * std::max(1.f, g.main.node->LocalScale().x);
            g.mainW = PlateWidth(g.main.text->text, f);
            g.sideW = g.side.node ? SideWidth(g.side.text->text, fit * sidePulse) : 0.f;
            float width = g.Right() - g.Left();
            if (width > kMaxGroupWidth) {
                const float k = kMaxGroupWidth / width;
                f *= k;
                g.mainW = PlateWidth(g.main.text->text, f);
                g.sideW = g.side.node ? SideWidth(g.side.text->text, fit * k * sidePulse) : 0.f;
            }
            g.h = kHeight * f;
        }
        // Neighbours at one height first slide apart, a little each, and stay side by side.
        for (Group& g : groups) g.cx = g.ownerX;
        for (int pass = 0; pass < 4; ++pass)
            for (size_t i = 0; i < groups.size(); ++i)
                for (size_t j = 0; j < groups.size(); ++j) {
                    Group& a = groups[i];
                    Group& b = groups[j];
                    if (i == j || a.ownerX > b.ownerX || (a.ownerX == b.ownerX && i > j)) continue;  // a left of b
                    bool yHit = a.preferred < b.preferred + b.h + kGap && b.preferred < a.preferred + a.h + kGap;
                    float need = a.Right() + kGap - b.Left();
                    if (!yHit || need <= 0.f) continue;
                    float moveA = std::min(need / 2.f, kMaxSlide - (a.ownerX - a.cx));
                    float moveB = std::min(need - std::max(moveA, 0.f), kMaxSlide - (b.cx - b.ownerX));
                    if (moveA > 0.f) a.cx -= moveA;
                    if (moveB > 0.f) b.cx += moveB;
                }
        for (Group& g : groups) keepInBand(g);
        // Skyline: each group in turn sits as low as it can without touching one placed before.
        // A first pass finds the stacks (one set on another takes its centre line); each stack
        // then gets one centre line that keeps all of it in the band, and the second pass sets
        // the heights at those places, so nothing touches and a stack reads as a column.
        bool overflow = false;
        auto skyline = [&](bool align) {
            overflow = false;
            for (size_t i = 0; i < groups.size(); ++i) {
                Group& g = groups[i];
                if (g.hidden) continue;
                g.y = g.preferred;
                if (align) g.below = -1;
                g.carries = false;
                for (int guard = 0, moved = 1; moved && guard < 64; ++guard) {
                    moved = 0;
                    for (size_t j = 0; j < i; ++j) {
                        Group& o = groups[j];
                        if (o.hidden) continue;
                        bool xHit = g.Left() < o.Right() + kGap && o.Left() < g.Right() + kGap;
                        bool yHit = g.y < o.y + o.h + kGap && o.y < g.y + g.h + kGap;
                        // Finding stacks, a badge just above another (a pet flying over the
                        // hero) joins its column too.
                        if (align && xHit && !yHit && g.below < 0 && g.y >= o.y + o.h && g.y < o.y + o.h + kGap + o.h * kStackReach) {
                            g.cx = o.cx;
                            g.below = int(j);
                            moved = 1;
                            continue;
                        }
                        if (xHit && yHit) {
                            g.y = std::max(g.y, o.y + o.h + kGap);
                            o.carries = true;
                            if (align) {
                                g.cx = o.cx;
                                g.below = int(j);
                            }
                            moved = 1;
                        }
                    }
                }
                if (g.y > g.preferred + 1e-4f && g.y + g.h > cap) overflow = true;
            }
        };
        // Again: a column moved into the band may now stand under a badge beside it.
        for (int round = 0; round < 3; ++round) {
            skyline(true);
            for (size_t r = 0; r < groups.size(); ++r) {
                if (groups[r].hidden || groups[r].below >= 0) continue;
                auto inColumn = [&](size_t k) {
                    int at = int(k);
                    for (int guard = 0; at >= 0 && groups[size_t(at)].below >= 0 && guard < 64; ++guard) at = groups[size_t(at)].below;
                    return at == int(r) && !groups[k].hidden;
                };
                float reachLeft = 0.f, reachRight = 0.f;  // from the centre line
                for (size_t k = 0; k < groups.size(); ++k)
                    if (inColumn(k)) {
                        reachLeft = std::max(reachLeft, groups[k].cx - groups[k].Left());
                        reachRight = std::max(reachRight, groups[k].Right() - groups[k].cx);
                    }
                float centre = groups[r].cx;
                centre = std::min(centre, bandRight - reachRight);
                centre = std::max(centre, bandLeft + reachLeft);
                for (size_t k = 0; k < groups.size(); ++k)
                    if (inColumn(k)) groups[k].cx = centre;
            }
        }
        skyline(false);
        for (const Group& g : groups)
            if (g.below >= 0) groups[size_t(g.below)].carries = true;
        if (!overflow || fit <= kMinFit) break;
        fit = std::max(kMinFit, fit * 0.85f);
    }

    // A change of size moves every badge of the floor at once: gliding badges of new sizes
    // could touch on the way.
    if (std::fabs(fit - lastFit) > 1e-4f) glide = false;
    lastFit = fit;
    for (Group& g : groups) {
        // A badge shown again (the hero landing, a tower coming on screen) appears in place.
        const bool appearing = !g.main.text->IsEnabled();
        Show(g.main, !g.hidden);
        if (g.side.node) Show(g.side, !g.hidden);
        if (g.hidden) continue;
        // One that carries another goes straight to its place: settling slowly, it would sink into
        // the one above, which is already where it belongs.
        const bool glideHere = glide && !appearing && !g.carries;
        float pulse = std::max(1.f, g.main.node->LocalScale().x);
        g.mainW /= pulse;
        g.h /= pulse;
        float mainFont = kFontSize * (g.h / kHeight);
        Size(g.main, mainFont, g.mainW, g.h);
        Place(g.main.node, g.owner, {g.cx, g.y + g.h * pulse / 2.f}, glideHere);
        if (g.side.node) {
            const float sidePulse = std::max(1.f, g.side.node->LocalScale().x);
            float sh = g.h * kSideScale, icon = IconWidth(g.h / kHeight);
            Size(g.side, mainFont * kSideScale, g.sideW / sidePulse, sh, icon);
            // The node carries the number: right of the icon, the plate centred on both.
            float left = g.cx + (g.mainW * pulse) / 2.f + kGap;
            Place(g.side.node, g.owner, {left + (g.sideW + icon * sidePulse) / 2.f, g.y + g.h * pulse / 2.f}, glideHere);
        }
    }
    // Badges that moved keep clear of the loss texts already floating.
    MinusStrengthText::KeepClear();
}

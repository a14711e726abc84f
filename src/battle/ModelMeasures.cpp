/*
 * Measures a standing level so that the battle model can work with the scene's own distances and
 * times. Both readers take a struct of starting values by copy and overwrite what they can
 * measure, so an absent enemy, floor or animation leaves the caller's value in place. Times come
 * from class constants, enemy fields and animation lengths, rounded to whole frames at 60 per
 * second. Places are differences between node positions, so they do not depend on where the level
 * stands.
 */
#include "battle/ModelMeasures.h"

#include <cmath>

#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "meta/captives/Captives.h"
#include "presentation/AnimationDefine.h"
#include "presentation/SkeletonAnimator.h"
#include "world/Arrow.h"
#include "world/Bee.h"
#include "world/BoneArcher.h"
#include "world/DualDragon.h"
#include "world/Floor.h"
#include "world/NineTail.h"
#include "world/Player.h"
#include "world/Priest.h"
#include "world/StarStrikeObject.h"
#include "world/Tower.h"
#include "world/Vampire.h"

namespace {

// The speed is a field of the template's component, so a sample is created to read it. 0 means
// there is no such template or it has no Arrow, and the caller then keeps its own value.
float ArrowSpeed(const char* templateName) {
    engine::Node* n = engine::Prefabs::Instantiate(templateName, nullptr);
    float v = 0.f;
    if (n) {
        if (auto* arrow = n->GetComponent<Arrow>()) v = arrow->velocity;
        // Destroyed at once, so the sample does not stay in the running level.
        engine::Node::DestroyImmediate(n);
    }
    return v;
}

// Seconds as the headless loop plays them: whole frames.
double Frames(double seconds) { return std::round(seconds * 60.0) / 60.0; }

// The length of one of an entity's animations at speed 1, or 0 when its rig lacks it.
float AnimationSeconds(Entity* e, Entity::ActionAnimation anim) {
    // A missing link anywhere in this chain gives 0, which callers take as "not measured".
    SkeletonAnimator* animator = e ? e->skeletonAnimator.Get() : nullptr;
    engine::SkeletonAnimation* skeleton = animator ? animator->GetSkeletonAnimation() : nullptr;
    const engine::Animation* a = skeleton ? skeleton->FindAnimation(AnimationDefine::GetAnimation(anim)) : nullptr;
    return a ? a->duration : 0.f;
}

// The first occupant of the enemy towers of `type` that is a T (alone on its floor when asked),
// with its floor.
template <class T>
T* FindOccupant(GameController& gc, EntityType type, bool alone = false, Floor** on = nullptr) {
    // Searches towers, floors and occupants in list order and stops at the first match, so the
    // result is the same for the same level. Both the entity type and the class must fit.
    for (const auto& towerRef : gc.EnemyTowers())
        if (Tower* tower = towerRef.Get())
            for (auto& floorRef : tower->floors)
                if (Floor* floor = floorRef.Get()) {
                    // With `alone`, occupants of every type count: an archer sharing its floor
                    // with another kind is passed over.
                    const std::vector<Entity*> occupants = floor->Enemies();
                    if (alone && occupants.size() != 1) continue;
                    for (Entity* e : occupants)
                        if (e && e->entityType == type)
                            if (auto* t = dynamic_cast<T*>(e)) {
                                // Written on success alone; otherwise the caller's pointer keeps
                                // its value.
                                if (on) *on = floor;
                                return t;
                            }
                }
    return nullptr;
}

}  // namespace

// The first group is read from constants and is set whatever the level holds; the rest needs the
// enemy or the hero to be present.
solver::Timings ReadModelTimings(GameController& gc, solver::Timings t) {
    // What the kinds wait for, in their own code.
    t.floorMove = Frames(Tower::kMoveSeconds);
    t.starFall = Frames(StarStrikeObject::kFallSeconds);
    t.absorb = Frames(NineTail::kAbsorbDelay);
    // The sum is rounded once. Two waits of 0.024 s are 1.44 frames each: rounded apart they give
    // 2 frames, together 3.
    t.legacy = Frames(BoneArcher::kFirstWait + BoneArcher::kSecondWait);
    t.priestBuff = Frames(Priest::kNoteWait + Priest::kBuffWait);
    t.visitBlow = Frames(Vampire::kFlySeconds + Vampire::kBiteDelay);
    t.sting = Frames(Bee::kFlySeconds + Bee::kStingDelay);
    // Each reaction from the template and the rig it was built with.
    if (auto* archer = FindOccupant<RangeEnemy>(gc, EntityType::ARCHER)) t.shotDelay = Frames(archer->delayWhenAttack);
    if (auto* dragon = FindOccupant<DualDragon>(gc, EntityType::DUAL_DRAGON_1))
        if (float first = AnimationSeconds(dragon, dragon->GetAttackAnimName()); first > 0.f) t.secondHeadStart = Frames(first);
    // Two flights and one bite. The rig's length is for speed 1, so dividing by the bite's speed
    // gives the time it takes on screen.
    if (auto* vampire = FindOccupant<Vampire>(gc, EntityType::VAMPIRE_1))
        if (float bite = AnimationSeconds(vampire, Entity::ActionAnimation::Attack2); bite > 0.f)
            t.vampireBlood = Frames(2.f * Vampire::kFlySeconds + bite / Vampire::kBiteSpeed);
    // The hero's jump lands on its last part, played at triple speed half a second in.
    if (Player* hero = gc.Hero()) {
        // A landing part of 0.6 s gives 0.5 + 0.2 = 0.7 s, or 42 frames. The way back uses the
        // same time.
        if (float land = AnimationSeconds(hero, Entity::ActionAnimation::Jump_3); land > 0.f) {
            t.jump = Frames(0.5 + land / 3.0);
            t.jumpBack = t.jump;
        }
        if (float strike = AnimationSeconds(hero, Entity::ActionAnimation::Attack_1); strike > 0.f) t.strike = Frames(strike);
    }
    return t;
}

solver::Geometry ReadModelGeometry(GameController& gc, solver::Geometry g) {
    Tower* mine = gc.MyTower();
    // The first enemy tower stands for the rest: its distance from the hero's tower is the one
    // measured.
    Tower* enemy = !gc.EnemyTowers().empty() ? gc.EnemyTowers().front().Get() : nullptr;
    Floor* home0 = mine ? mine->GetFloor(0) : nullptr;
    Floor* home1 = mine ? mine->GetFloor(1) : nullptr;
    Floor* e0 = enemy ? enemy->GetFloor(0) : nullptr;
    g.shotRaise = Arrow::kTargetRaise;
    // Needs no floor, so it is read before the early return below.
    if (float v = ArrowSpeed("Projectile/Arrow"); v > 0.f) g.shotSpeed = v;
    // The ground floor of the hero's tower is the origin for what follows; without it the other
    // values stay as given.
    if (!home0) return g;
    const engine::Vec3 base = home0->GetNode()->Position();
    if (home1) g.storey = home1->GetNode()->Position().y - base.y;
    if (e0) {
        g.towerDistance = e0->GetNode()->Position().x - base.x;
        g.enemyDistance = e0->enemyDistance;
    }
    // The landing point is stored relative to the floor's node, so it can be applied to another
    // floor.
    if (engine::Node* point = home0->playerPositionJumpBack.Get()) {
        const engine::Vec3 landing = point->Position();
        g.heroX = landing.x - base.x;
        g.heroY = landing.y - base.y;
        // The hero lands beside a captive in the landing point's own units.
        g.captiveShift = point->TransformPoint({Player::kBesideCaptiveX, 0.f}).x - point->TransformPoint({0.f, 0.f}).x;
    }
    // An archer alone on its floor stands where the floor's row of occupants is centred.
    Floor* archerFloor = nullptr;
    // Alone is required because sharing a floor could shift the archer away from the centre.
    // archerFloor is set whenever an archer is found.
    if (auto* archer = FindOccupant<RangeEnemy>(gc, EntityType::ARCHER, true, &archerFloor)) {
        const engine::Vec3 shooter = archer->Position();
        const engine::Vec3 floorAt = archerFloor->GetNode()->Position();
        g.holderX = shooter.x - floorAt.x;
        g.holderY = shooter.y - floorAt.y;
        // Measured from the archer, not the floor: with holderX 1.5 and launcherX 0.4, the shot
        // starts 1.9 from the floor's node.
        if (engine::Node* launcher = archer->launcherPosition.Get()) {
            g.launcherX = launcher->Position().x - shooter.x;
            g.launcherY = launcher->Position().y - shooter.y;
        }
    }
    // This dragon may share its floor, since the offset is taken from its own position.
    if (auto* dragon = FindOccupant<DualDragon>(gc, EntityType::DUAL_DRAGON_1))
        if (engine::Node* head2 = dragon->launcherPosition2.Get()) {
            g.secondHeadX = head2->Position().x - dragon->Position().x;
            g.secondHeadY = head2->Position().y - dragon->Position().y;
        }
    return g;
}

// Records without a template have no captive to show and are skipped; the rest keep the order of
// the records.
std::vector<int> CaptiveLevels() {
    std::vector<int> levels;
    for (const NPCData& data : Captives::Records().npcDatas)
        if (!data.npcTemplate.empty()) levels.push_back(data.level);
    return levels;
}

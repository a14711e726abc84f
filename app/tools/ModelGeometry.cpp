#include "tools/ModelGeometry.h"

#include <cmath>

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/PreferenceStore.h"
#include "engine/audio/Audio.h"
#include "level/LevelController.h"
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

constexpr const char* kProbeSheet =
    "Level1,,,,\n,,,,End\nHero,Power,Tower1,Power,\n,,DUAL_DRAGON_1,10,\nMC,100,ARCHER,10,\nEnd,,,,\n";

float ArrowSpeed(const char* templateName) {
    engine::Node* n = engine::Prefabs::Instantiate(templateName, nullptr);
    float v = 0.f;
    if (n) {
        if (auto* arrow = n->GetComponent<Arrow>()) v = arrow->velocity;
        engine::Node::DestroyImmediate(n);
    }
    return v;
}

// Builds the probe level headless, hands its controller to `read`, and resets the engine.
template <class Read>
void WithProbeLevel(Read read) {
    engine::Log::Capture quiet;  // the probe level's own log lines are nobody's concern
    const bool synthesis = engine::Audio::SynthesisEnabled();
    engine::Audio::SetSynthesisEnabled(false);
    auto& store = engine::PreferenceStore::Get();
    store.CloseToMemory();
    auto& eng = engine::Engine::Get();
    eng.Reset();
    if (LevelController::ReplaceLevelDatas(kProbeSheet, nullptr, nullptr)) {
        BattleSceneOptions options;
        options.startLevel = 1;
        BuildBattleScene(options);
        eng.RunUntil([] {
            auto* gc = GameController::Instance();
            return gc && gc->HasLevel();
        }, 10.f);
        if (GameController* gc = GameController::Instance()) read(*gc);
    }
    eng.Reset();
    store.CloseToMemory();
    engine::Audio::SetSynthesisEnabled(synthesis);
}

// Seconds as the headless loop plays them: whole frames.
double Frames(double seconds) { return std::round(seconds * 60.0) / 60.0; }

// The length of one of an entity's animations at speed 1, or 0 when its rig lacks it.
float AnimationSeconds(Entity* e, Entity::ActionAnimation anim) {
    SkeletonAnimator* animator = e ? e->skeletonAnimator.Get() : nullptr;
    engine::SkeletonAnimation* skeleton = animator ? animator->GetSkeletonAnimation() : nullptr;
    const engine::Animation* a = skeleton ? skeleton->FindAnimation(AnimationDefine::GetAnimation(anim)) : nullptr;
    return a ? a->duration : 0.f;
}

template <class T>
T* Make(const char* templateName) {
    engine::Node* n = engine::Prefabs::Instantiate(templateName, nullptr);
    return n ? n->GetComponent<T>() : nullptr;
}

}  // namespace

solver::Timings MeasureGameTimings() {
    solver::Timings t;
    // What the kinds wait for, in their own code.
    t.floorMove = Frames(Tower::kMoveSeconds);
    t.starFall = Frames(StarStrikeObject::kFallSeconds);
    t.absorb = Frames(NineTail::kAbsorbDelay);
    t.legacy = Frames(BoneArcher::kFirstWait + BoneArcher::kSecondWait);
    t.priestBuff = Frames(Priest::kNoteWait + Priest::kBuffWait);
    t.visitBlow = Frames(Vampire::kFlySeconds + Vampire::kBiteDelay);
    t.sting = Frames(Bee::kFlySeconds + Bee::kStingDelay);
    WithProbeLevel([&](GameController& gc) {
        // Each reaction from its template and its rig, as the level builds them.
        if (auto* archer = Make<RangeEnemy>("Entity/ARCHER")) t.shotDelay = Frames(archer->delayWhenAttack);
        if (auto* dragon = Make<DualDragon>("Entity/DUAL_DRAGON_1"))
            if (float first = AnimationSeconds(dragon, dragon->GetAttackAnimName()); first > 0.f) t.secondHeadStart = Frames(first);
        if (auto* vampire = Make<Vampire>("Entity/VAMPIRE_1"))
            if (float bite = AnimationSeconds(vampire, Entity::ActionAnimation::Attack2); bite > 0.f)
                t.vampireBlood = Frames(2.f * Vampire::kFlySeconds + bite / Vampire::kBiteSpeed);
        // The hero's jump lands on its last part, played at triple speed half a second in.
        engine::Engine::Get().RunFrames(3);  // the hero wears his skin from his first frame
        if (Player* hero = gc.Hero()) {
            if (float land = AnimationSeconds(hero, Entity::ActionAnimation::Jump_3); land > 0.f) {
                t.jump = Frames(0.5 + land / 3.0);
                t.jumpBack = t.jump;
            }
            if (float strike = AnimationSeconds(hero, Entity::ActionAnimation::Attack_1); strike > 0.f) t.strike = Frames(strike);
        }
    });
    return t;
}

solver::Geometry MeasureGameGeometry() {
    solver::Geometry g;
    WithProbeLevel([&](GameController& gc) {
        Tower* mine = gc.MyTower();
        Tower* enemy = !gc.EnemyTowers().empty() ? gc.EnemyTowers().front().Get() : nullptr;
        Floor* home0 = mine ? mine->GetFloor(0) : nullptr;
        Floor* home1 = mine ? mine->GetFloor(1) : nullptr;
        Floor* e0 = enemy ? enemy->GetFloor(0) : nullptr;
        Floor* e1 = enemy ? enemy->GetFloor(1) : nullptr;
        auto* archer = e0 ? dynamic_cast<RangeEnemy*>(e0->FirstEnemy()) : nullptr;
        auto* dragon = e1 ? dynamic_cast<DualDragon*>(e1->FirstEnemy()) : nullptr;
        if (home0 && home1 && e0 && e1 && archer && dragon && home0->playerPositionJumpBack.Get() &&
            archer->launcherPosition.Get() && dragon->launcherPosition2.Get()) {
            const engine::Vec3 base = home0->GetNode()->Position();
            const engine::Vec3 landing = home0->playerPositionJumpBack.Get()->Position();
            const engine::Vec3 enemyBase = e0->GetNode()->Position();
            const engine::Vec3 shooter = archer->Position();
            const engine::Vec3 launcher = archer->launcherPosition.Get()->Position();
            const engine::Vec3 head2 = dragon->launcherPosition2.Get()->Position();
            const engine::Vec3 dragonAt = dragon->Position();
            g.storey = home1->GetNode()->Position().y - base.y;
            g.towerDistance = enemyBase.x - base.x;
            g.heroX = landing.x - base.x;
            g.heroY = landing.y - base.y;
            g.holderX = shooter.x - enemyBase.x;
            g.holderY = shooter.y - enemyBase.y;
            g.enemyDistance = e0->enemyDistance;
            g.launcherX = launcher.x - shooter.x;
            g.launcherY = launcher.y - shooter.y;
            g.secondHeadX = head2.x - dragonAt.x;
            g.secondHeadY = head2.y - dragonAt.y;
            g.shotRaise = Arrow::kTargetRaise;
            // The hero lands beside a captive in the landing point's own units.
            engine::Node* point = home0->playerPositionJumpBack.Get();
            g.captiveShift = point->TransformPoint({Player::kBesideCaptiveX, 0.f}).x - point->TransformPoint({0.f, 0.f}).x;
            if (float v = ArrowSpeed("Projectile/Arrow"); v > 0.f) g.shotSpeed = v;
        }
    });
    return g;
}

std::vector<int> CaptiveLevels() {
    std::vector<int> levels;
    for (const NPCData& data : Captives::Records().npcDatas)
        if (!data.npcTemplate.empty()) levels.push_back(data.level);
    return levels;
}

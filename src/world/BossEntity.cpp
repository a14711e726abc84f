/*
 * Derives a boss's look from its worth and its sleep from its place in the tower. Start and the
 * death event both lead through CheckLevel to ApplyLevel, which calls the virtual SetLevel only on
 * a change, so subclasses can replace the thresholds or the look separately. Sleep is worked out
 * anew whenever the boss joins or leaves a floor.
 */
#include "world/BossEntity.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "foundation/EventSystemServiceStatic.h"
#include "foundation/GameConstant.h"
#include "presentation/SkeletonAnimator.h"
#include "world/Floor.h"

using engine::Ref;

namespace {
constexpr const char* kListenerKey = "BossEntity.OnEnemyDie";
}

BossEntity::BossEntity() {
    attackRange = 0.7f;
    IsAlive = true;
    attackAnim = ActionAnimation::Attack;
    idleAnim = ActionAnimation::Idle;
    dieAnim = ActionAnimation::Die;
}

int BossEntity::LevelFor(int originStrength) {
    // The highest threshold is tested first: 2500 gives 2, 700 gives 1 and 499 gives 0.
    if (originStrength >= 2000) return 2;
    if (originStrength >= 500) return 1;
    return 0;
}

int BossEntity::SmallLevelFor(int originStrength) {
    if (originStrength >= 1500) return 2;
    if (originStrength >= 600) return 1;
    return 0;
}

void BossEntity::Awake() {
    Enemy::Awake();
    Ref<BossEntity> self(this);
    EventSystemServiceStatic::AddListener(this, GameConstant::EventName::OnEnemyDie, kListenerKey,
                                          [self](const EventArgs& args) {
                                              BossEntity* boss = self.Get();
                                              if (!boss || args.size() < 2) return;
                                              // The pointer form of any_cast gives null on a
                                              // mismatch instead of throwing, but it needs the
                                              // exact types Entity* and int. Enemy::Die casts to
                                              // Entity* when it dispatches for this reason.
                                              Entity* const* dying = std::any_cast<Entity*>(&args[0]);
                                              const int* worth = std::any_cast<int>(&args[1]);
                                              if (dying && worth) boss->OnEnemyDie(*dying, *worth);
                                          });
    listening = true;
}

void BossEntity::Start() {
    Enemy::Start();
    CheckLevel();
}

void BossEntity::OnDestroy() {
    Enemy::OnDestroy();
    // Removal needs the same owner, event name and key as AddListener, and is skipped if Awake
    // never registered.
    if (listening) EventSystemServiceStatic::RemoveListener(this, GameConstant::EventName::OnEnemyDie, kListenerKey);
    listening = false;
}

void BossEntity::OnAddedToFloor() { CheckSleep(); }

void BossEntity::OnRemoveFloor() { CheckSleep(); }

void BossEntity::CheckSleep() {
    Floor* floor = GetCurrentFloor();
    // Without a floor the index is -1, below the default threshold of 4, so a boss in transit is
    // awake.
    int index = floor ? floor->CurrentIndexInTower() : -1;
    isSleeping = index >= sleepWhenHigherFloor;
}

void BossEntity::OnEnemyDie(Entity* /*entity*/, int /*strength*/) { CheckLevel(); }

void BossEntity::CheckLevel() { ApplyLevel(LevelFor(originStrength)); }

void BossEntity::ApplyLevel(int level) {
    // currentLevel starts at -1, so the first check shows a look even for level 0. Later deaths
    // that leave the level alone do not restart the skeleton.
    if (level == currentLevel) return;
    currentLevel = level;
    SetLevel(level);
}

void BossEntity::SetLevel(int level) { ShowLevelSkeleton(level); }

void BossEntity::ShowLevelSkeleton(int level) { ShowLevelLook(levelSkeletons, level); }

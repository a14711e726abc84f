#pragma once
// Bosses change their look and attack with their strength (one skeleton per level), sleep
// while they stand high in their tower, and look at themselves again whenever an enemy dies
// anywhere on the battlefield ("OnEnemyDie").

#include <vector>

#include "world/Enemy.h"

class BossEntity : public Enemy {
public:
    BossEntity();

    int sleepWhenHigherFloor = 4;
    std::vector<engine::Ref<SkeletonAnimator>> levelSkeletons;  // index = level, three entries
    bool isSleeping = false;
    int currentLevel = -1;

    bool IsSleeping() const { return isSleeping; }
    int CurrentLevel() const { return currentLevel; }

    static constexpr int kLevelCount = 3;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnAddedToFloor() override;
    void OnRemoveFloor() override;

    virtual void OnEnemyDie(Entity* entity, int strength);
    virtual void CheckLevel();
    virtual void SetLevel(int level);

    // Level by worth: below 500 → 0, 500..1999 → 1, 2000 and more → 2.
    static int LevelFor(int originStrength);
    // The smaller bosses (butterfly, spider, bee): below 600 → 0, 600..1499 → 1, 1500+ → 2.
    static int SmallLevelFor(int originStrength);

protected:
    void ApplyLevel(int level);  // SetLevel only when the level changed
    void ShowLevelSkeleton(int level);
    void CheckSleep();

private:
    bool listening = false;
};

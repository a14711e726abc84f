#pragma once
// The bee: when its turn's steps have it sting, it flies to the hero, stings a second after
// arriving for what the step says and leaves a poison on the hero, then flies home. The turn
// goes on when it is home, not when the sting lands. It fights back in melee, and sleeps high in
// its tower as every shooter does.

#include <vector>

#include "world/RangeEnemy.h"

class Bee : public RangeEnemy {
public:
    std::vector<engine::Ref<SkeletonAnimator>> levelSkeletons;  // index = level, three entries
    int currentLevel = -1;

    int CurrentLevel() const { return currentLevel; }

    static constexpr float kFlySeconds = 0.2f;
    static constexpr float kStingDelay = 1.f;
    static constexpr float kStingSpeed = 2.f;
    static inline const engine::Vec3 kStingOffset{0.5f, 0.f, 0.f};

    void Start() override;
    void Attack(Entity* enemy, Action callback, bool autoAddStrength) override;
    void ActionAfterMCJumpBack(const ReactionSteps& steps, Action callback) override;
    virtual void CheckLevel();
    void SetLevel(int level);
};

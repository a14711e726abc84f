#pragma once
// The buff flash shown on an enemy that is strengthened: one effect per enemy at a time,
// reused from a pool, detached and hidden when its Buff animation ends.

#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "foundation/Singleton.h"

class SkeletonAnimator;

struct BuffIdLess {
    bool operator()(const engine::ObjectRegistry::Id& a, const engine::ObjectRegistry::Id& b) const {
        return a.slot != b.slot ? a.slot < b.slot : a.generation < b.generation;
    }
};

class PriestBuffEffectController : public Singleton<PriestBuffEffectController> {
public:
    std::string templateName = "Effect/BuffFlash";
    std::vector<engine::Ref<SkeletonAnimator>> listEffect;
    std::map<engine::ObjectRegistry::Id, engine::Ref<SkeletonAnimator>, BuffIdLess> dict;

    static constexpr float kBuffSpeed = 1.5f;

    void AddEffect(engine::Node* target);
    void ClearEffect() { dict.clear(); }
    // The effect currently shown on this enemy, or null.
    SkeletonAnimator* EffectOn(const engine::Node* target) const;
    static void RegisterTemplates();

private:
    SkeletonAnimator* TakeEffect();
};

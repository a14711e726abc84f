/*
 * Turns another entity's death into strength for the fox: blood is sent off at once and the gain
 * follows through a delayed call. Each death schedules its own call, so deaths close together add
 * up.
 */
#include "world/NineTail.h"

#include "engine/Tween.h"
#include "presentation/BloodEffectController.h"
#include "presentation/PriestBuffEffectController.h"

using engine::Ref;

void NineTail::SetLevel(int level) {
    ShowLevelSkeleton(level);
    static constexpr ActionAnimation kAttacks[] = {ActionAnimation::Attack_LVL1, ActionAnimation::Attack_LVL2,
                                                   ActionAnimation::Attack};
    if (level >= 0 && level < kLevelCount) attackAnim = kAttacks[level];
}

void NineTail::OnEnemyDie(Entity* entity, int strength) {
    if (isSleeping || !entity || entity == this) return;
    if (auto* blood = BloodEffectController::Instance())
        blood->SpawnBlood(strength, entity->Position() + engine::Vec3{0.f, 0.5f, 0.f}, Ref<engine::Node>(GetNode()));
    Ref<NineTail> self(this);
    // Captures the strength by value, so the fallen entity may be gone by then. Sleep is not
    // tested again: a fox that dozes off meanwhile still gains.
    engine::Tween::DelayedCall(kAbsorbDelay, [self, strength] {
        NineTail* fox = self.Get();
        if (!fox || !fox->IsAlive) return;  // a fox that fell meanwhile absorbs nothing
        if (auto* buffs = PriestBuffEffectController::Instance()) buffs->AddEffect(fox->GetNode());
        fox->AddStrength(strength);
        fox->CheckLevel();
    });
}

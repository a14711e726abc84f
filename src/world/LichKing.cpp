/*
 * Answers an enemy's death by putting a bone warrior into its place on the floor. OnEnemyDie
 * decides whether this king acts, swaps the fallen enemy for a hidden bone and starts the attack
 * animation, whose completion calls RevealBones. The bone belongs to the floor from the moment of
 * the swap; only its display waits.
 */
#include "world/LichKing.h"

#include "world/BattleContext.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "level/LevelData.h"
#include "presentation/PriestBuffEffectController.h"
#include "world/Floor.h"

using engine::Ref;

LichKing::LichKing() : ignoreSpawnBoneEnemy{"BONE_ARCHER", "BOMBER"} {}

// Level 2 keeps the kind of level 1 but triples its strength from 500 to 1500; level 0 and unknown
// levels take the default.
EntityData LichKing::BoneFor(int level) {
    switch (level) {
        case 1: return EntityData(EntityType::LICH_KING_BONE_2, 500, "");
        case 2: return EntityData(EntityType::LICH_KING_BONE_2, 1500, "");
        default: return EntityData(EntityType::LICH_KING_BONE_1, 100, "");
    }
}

LichKing* LichKing::ActingLichKing() {
    LichKing* best = nullptr;
    for (LichKing* king : engine::Scene::Current().FindComponents<LichKing>()) {
        if (!king->GetNode() || !king->GetNode()->ActiveInHierarchy() || king->isSleeping || !king->IsAlive) continue;
        // The strict comparison keeps the first king found on a tie, so one death never raises two
        // bones.
        if (!best || king->originStrength > best->originStrength) best = king;
    }
    return best;
}

void LichKing::SetLevel(int level) {
    ShowLevelSkeleton(level);
    static constexpr ActionAnimation kAttacks[] = {ActionAnimation::Attack_LVL1, ActionAnimation::Attack_LVL2,
                                                   ActionAnimation::Attack_LVL3};
    // A level out of range leaves the attack animation as it was.
    if (level >= 0 && level < kLevelCount) attackAnim = kAttacks[level];
}

void LichKing::OnEnemyDie(Entity* entity, int /*strength*/) {
    // Runs before the early returns, so a king that raises nothing still checks its level.
    CheckLevel();
    if (isSleeping || !entity || entity == this) return;
    if (ActingLichKing() != this) return;
    for (const std::string& ignored : ignoreSpawnBoneEnemy)
        if (NameContains(entity->entityType, ignored)) return;
    Floor* floor = entity->GetCurrentFloor();
    BattleContext* gc = BattleContext::Current();
    // -1 when the fallen one already left the list (a goblin that left a newcomer): the floor
    // then appends the bone.
    int index = entity->CurrentIndexInFloor();
    if (!floor || !gc) return;
    Entity* bone = gc->CreateOccupant(BoneFor(currentLevel));
    if (!bone) return;
    bone->GetNode()->SetPosition(entity->Position());
    floor->RemoveEnemyFromList(entity);
    // The index was read before the removal, so it still names the fallen enemy's slot.
    floor->AddEnemy(bone, index);
    bone->GetNode()->SetActive(false);
    hiddenBones.push_back(bone);
    Ref<LichKing> self(this);
    // If the animation cannot start, no completion will come, so the bones are shown at once.
    if (!PlayAnim(attackAnim, [self] {
            if (LichKing* king = self.Get()) king->RevealBones();
        }, false, 1.f))
        RevealBones();
}

void LichKing::RevealBones() {
    for (auto& ref : hiddenBones) {
        Entity* bone = ref.Get();
        if (!bone) continue;
        bone->GetNode()->SetActive(true);
        if (auto* buffs = PriestBuffEffectController::Instance())
            if (auto* enemy = dynamic_cast<Enemy*>(bone)) buffs->AddEffect(enemy->GetNode());
    }
    hiddenBones.clear();
    PlayAnim(idleAnim, nullptr, true, 1.f);
}

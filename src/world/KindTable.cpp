/*
 * Chooses the component class that carries an occupant kind's rules and fills in the values some
 * of those classes need. KindTable only returns a factory; nothing is attached until the caller
 * invokes it on a node. ConfigureKind works on the entity that results, so it has to run after the
 * factory. The two share no state: the second step recognises the class again with dynamic_cast
 * instead of being told the kind.
 */
#include "world/KindTable.h"

#include "engine/Node.h"
#include "world/Bee.h"
#include "world/BomberMan.h"
#include "world/BoneArcher.h"
#include "world/BossEntity.h"
#include "world/ButterFly.h"
#include "world/Dragon.h"
#include "world/DualDragon.h"
#include "world/Enemy.h"
#include "world/LichKing.h"
#include "world/LichKingBone.h"
#include "world/NineTail.h"
#include "world/PetDragon.h"
#include "world/Priest.h"
#include "world/RangeEnemy.h"
#include "world/Spider.h"
#include "world/Vampire.h"
#include "world/Wizard.h"
#include "world/KindTemplates.h"  // values of the kinds above

using engine::Node;

namespace {

// The lambda captures nothing, so one factory can serve many nodes. T must derive from Entity,
// because the new component is handed back as an Entity pointer.
template <class T> KindFactory Make() {
    return [](Node* n) -> Entity* { return n->AddComponent<T>(); };
}

}  // namespace

// Numbered variants share one class: VAMPIRE_1, VAMPIRE_2 and VAMPIRE_3 all give Vampire, so what
// sets them apart has to come from data, not from the class chosen here.
KindFactory KindTable(EntityType type) {
    switch (type) {
        // The lambdas written out in this upper group do the same as Make<T>() below.
        case EntityType::SWORD_1:
        case EntityType::SWORD_2:
        case EntityType::SWORD_3: return [](Node* n) -> Entity* { return n->AddComponent<Enemy>(); };
        case EntityType::ENEMY_SHIELD_1:
        case EntityType::ENEMY_SHIELD_2:
        case EntityType::ENEMY_SHIELD_3: return [](Node* n) -> Entity* { return n->AddComponent<EnemyShield>(); };
        case EntityType::DUAL_SWORD_1: return [](Node* n) -> Entity* { return n->AddComponent<DualSwordEnemy>(); };
        case EntityType::GOBLIN_1: return [](Node* n) -> Entity* { return n->AddComponent<Goblin>(); };
        case EntityType::WERE_WOLF_1: return [](Node* n) -> Entity* { return n->AddComponent<WereWolf>(); };
        case EntityType::BONUS_SWORD_3:
        case EntityType::BONUS_SWORD_4:
        case EntityType::BONUS_ARMOR_1:
        case EntityType::BONUS_ARMOR_2:
        case EntityType::BONUS_ARMOR_3: return [](Node* n) -> Entity* { return n->AddComponent<BonusEntity>(); };
        case EntityType::SPELL_STAR_STRIKE: return [](Node* n) -> Entity* { return n->AddComponent<SpellStarStrike>(); };
        // ---- kinds with their own classes (ranged, support, bosses, pet) ----
        case EntityType::ARCHER: return Make<RangeEnemy>();
        case EntityType::WIZARD: return Make<Wizard>();
        case EntityType::DRAGON: return Make<Dragon>();
        case EntityType::BONE_ARCHER_1:
        case EntityType::BONE_ARCHER_2:
        case EntityType::BONE_ARCHER_3: return Make<BoneArcher>();
        case EntityType::DUAL_DRAGON_1: return Make<DualDragon>();
        case EntityType::VAMPIRE_1:
        case EntityType::VAMPIRE_2:
        case EntityType::VAMPIRE_3: return Make<Vampire>();
        case EntityType::PRIEST_1: return Make<Priest>();
        case EntityType::BOMBER_1:
        case EntityType::BOMBER_2:
        case EntityType::BOMBER_3: return Make<BomberMan>();
        case EntityType::NINE_TAIL: return Make<NineTail>();
        case EntityType::LICH_KING: return Make<LichKing>();
        case EntityType::LICH_KING_BONE_1:
        case EntityType::LICH_KING_BONE_2:
        case EntityType::LICH_KING_BONE_3: return Make<LichKingBone>();
        case EntityType::BUTTERFLY: return Make<ButterFly>();
        case EntityType::SPIDER: return Make<Spider>();
        case EntityType::BEE: return Make<Bee>();
        case EntityType::PET_DRAGON_1:
        case EntityType::PET_DRAGON_2:
        case EntityType::PET_DRAGON_3: return Make<PetDragon>();
        // Test the result before calling it, since a kind without a case gives no factory.
        default: return nullptr;
    }
}

// Selection goes by class, so a class derived from a tested one receives the same values. The
// entity must not be null, as the first call reads its node at once.
void ConfigureKind(Entity* entity, SkeletonAnimator* body) {
    ConfigureOwnClassKind(entity, body);  // ranged, support, bosses, pet
    if (auto* dual = dynamic_cast<DualSwordEnemy*>(entity)) dual->attack2 = AnimationDefine::ActionAnimation::Attack2;
    if (auto* wolf = dynamic_cast<WereWolf*>(entity)) {
        wolf->attack2Anim = AnimationDefine::ActionAnimation::Attack2;
        wolf->idle2Anim = AnimationDefine::ActionAnimation::Idle_LVL2;
        wolf->die2Anim = AnimationDefine::ActionAnimation::Die_LVL2;
        wolf->wolfScale = 1.35f;
    }
}

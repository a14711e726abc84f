/*
 * Holds what enemies share when they are hit, grow or die, and the kinds that differ from it. A
 * hit reaches a kind through ReceiveDamage or ReceiveBlow, and most of the variety lies in Die:
 * the goblin puts a replacement in its place, the werewolf stands up once more, and a bonus flies
 * to the hero. Callbacks hand control back to whoever started the action, so a path that ends
 * early has to run them itself. Work that finishes later holds its objects through Ref, since they
 * may be destroyed meanwhile.
 */
#include "world/Enemy.h"

#include <algorithm>
#include <charconv>

#include "world/BattleContext.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "foundation/EventSystemServiceStatic.h"
#include "foundation/GameConstant.h"
#include "level/LevelData.h"
#include "presentation/BloodEffectController.h"
#include "presentation/SkeletonAnimator.h"
#include "world/Floor.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

namespace {
Player* Hero() {
    return BattleContext::CurrentHero();
}
engine::Node* HeroNode() {
    Player* hero = Hero();
    return hero ? hero->GetNode() : nullptr;
}
}  // namespace

// --- Enemy ---------------------------------------------------------------------------

Enemy::Enemy() {
    attackRange = 0.7f;
    IsAlive = true;
    attackAnim = ActionAnimation::Attack;
    idleAnim = ActionAnimation::Idle;
    dieAnim = ActionAnimation::Die;
}

void Enemy::SetFaction(Faction f) {
    faction = f;
    if (changeDirection)
        if (auto* a = skeletonAnimator.Get()) a->FlipBackward();
}

void Enemy::ReceiveDamage(Entity* attacker, Action callback) {
    auto* hero = dynamic_cast<Player*>(attacker);
    // Against an armored hero the hit goes to the base overload that takes a plain amount, here
    // the hero's strength, instead of the one that takes the attacker.
    if (hero && hero->armor > 0) {
        Entity::ReceiveDamage(attacker->strength, std::move(callback), entityType);
        return;
    }
    Entity::ReceiveDamage(attacker, std::move(callback));
}

void Enemy::Die() {
    // Listeners hear of the death before Entity::Die runs. The cast matters: std::any gives a
    // value back only as the exact type stored, so a listener must ask for Entity* and int.
    EventSystemServiceStatic::DispatchAll(GameConstant::EventName::OnEnemyDie, {std::any(static_cast<Entity*>(this)),
                                                                                 std::any(originStrength)});
    if (auto* blood = BloodEffectController::Instance())
        blood->SpawnBlood(originStrength, Position() + Vec3{0.f, 0.5f, 0.f}, HeroNode());
    Entity::Die();
}

// Skips the OnEnemyDie event as well as the blood, so its listeners are not told of this death.
void Enemy::DieWithOutBlood() { Entity::Die(); }

bool Enemy::ShowLevelLook(const std::vector<Ref<SkeletonAnimator>>& looks, int level) {
    // All looks are hidden before one is shown, so a skeleton listed for two levels still ends up
    // visible. When the result is false, skeletonAnimator keeps its old value.
    for (auto& ref : looks)
        if (SkeletonAnimator* s = ref.Get()) s->GetNode()->SetActive(false);
    if (level < 0 || size_t(level) >= looks.size() || !looks[size_t(level)].Get()) {
        engine::Log::Error("{} has no skeleton for level {}", Name(), level);
        return false;
    }
    SkeletonAnimator* shown = looks[size_t(level)].Get();
    skeletonAnimator = shown;
    shown->GetNode()->SetActive(true);
    return true;
}

void Enemy::AddStrength(long long str) {
    // The count takes a third of the current animation but at least 0.4 s: 1.5 s gives 0.5 s,
    // while 0.6 s gives 0.4 s. The pulse takes a third of that.
    float d = std::max(CurrentAnimDuration() / 3.f, 0.4f);
    PulseStrengthLabel(d / 3.f);
    // The old number is kept for the label to count from; strength itself changes at once, and
    // originStrength follows it.
    int shown = strength;
    strength = AddClamped(strength, str);
    originStrength = strength;
    CountStrengthLabel(shown, d, addStrengthTween);
}

// Amounts keep the order of the steps, which DualDragon relies on to tell its first shot from its
// second.
std::vector<int> AmountsOf(const ReactionSteps& steps, solver::Beat beat) {
    std::vector<int> amounts;
    for (const ReactionStep& step : steps)
        if (step.beat == beat) amounts.push_back(step.amount);
    return amounts;
}

void Enemy::ActionAfterMCJumpBack(const ReactionSteps& /*steps*/, Action callback) {
    // The plain enemy has nothing to do here, but the callback must still run for the caller to go
    // on.
    if (callback) callback();
}

// --- EnemyShield -------------------------------------------------------------------------

void EnemyShield::OnAddedToFloor() {
    // The shield starts equal to the strength: at strength 30, hits must first use up a shield of
    // 30 before they touch the 30 beneath it.
    shield = strength;
    UpdateHpText();
}

void EnemyShield::UpdateHpText() {
    SetStrengthLabel(std::to_string(strength));
    if (auto* label = shieldText.Get()) {
        if (shield <= 0) label->GetNode()->SetActive(false);
        else label->SetText(std::to_string(shield));
    }
}

void EnemyShield::ReceiveDamage(Entity* attacker, Action callback) {
    if (shield <= 0 || !attacker) {
        Enemy::ReceiveDamage(attacker, std::move(callback));
        return;
    }
    // What a hit has beyond the shield is not carried over: a hit of 50 on a shield of 30 breaks
    // it and leaves strength as it was.
    shield = AddClamped(shield, -static_cast<long long>(attacker->strength));
    if (shield <= 0) PlayBrokeArmorEffect(nullptr);
    GenerateMinusHPText(attacker->strength, false);
    if (callback) callback();
}

void EnemyShield::ReceiveBlow(const ExchangePlan::Blow& blow, Action callback) {
    // While the shield shows, the blow takes from it.
    if (shield <= 0) {
        Enemy::ReceiveBlow(blow, std::move(callback));
        return;
    }
    // The blow already carries the shield that remains after it, so the value is set, not
    // subtracted; the amount only feeds the floating number.
    shield = blow.shield;
    if (shield <= 0) PlayBrokeArmorEffect(nullptr);
    GenerateMinusHPText(blow.amount, false);
    if (callback) callback();
}

void EnemyShield::PlayBrokeArmorEffect(Action callback) {
    PlayEffectOnce(brokenArmorEffect.Get(), ActionAnimation::Broken, 0.8f, std::move(callback));
}

void EnemyShield::PlayBloodEffect(bool /*removeFromParent*/) {
    if (auto* ps = diePs.Get()) {
        ps->GetNode()->SetActive(true);
        ps->Play();
    }
}

void EnemyShield::SetHPTextScale(float f) {
    Entity::SetHPTextScale(f);
    if (auto* label = shieldText.Get()) label->GetNode()->SetLocalScale({f, f, f});
}

void EnemyShield::OnDestroy() {
    EndPendingMoves();
    textScaleTween.Kill();
    // The death effect gets half a second more to play before its node is destroyed. The node is
    // held by Ref because it may be gone by then.
    if (auto* ps = diePs.GetEvenIfDestroying()) {
        Ref<engine::Node> node(ps->GetNode());
        Tween::DelayedCall(0.5f, [node] {
            if (auto* n = node.Get()) engine::Node::Destroy(n);
        });
    }
}

// --- DualSwordEnemy ----------------------------------------------------------------------

Entity::ActionAnimation DualSwordEnemy::GetAttackAnimName() {
    // Each call moves to the other animation (index 0 gives attackAnim, 1 attack2, 2 attackAnim
    // again), so asking for the name without striking would upset the alternation.
    bool first = attackAnimIndex % 2 == 0;
    ++attackAnimIndex;
    return first ? attackAnim : attack2;
}

void DualSwordEnemy::Attack(Entity* target, Action callback, bool autoAddStrength) {
    Ref<DualSwordEnemy> self(this);
    Ref<Entity> targetRef(target);
    // The second strike starts from the first one's callback, and only if both fighters still
    // exist and the target lives. The caller's callback goes to the second strike, or runs here
    // when there is none.
    Entity::Attack(target, [self, targetRef, callback, autoAddStrength] {
        DualSwordEnemy* s = self.Get();
        Entity* t = targetRef.Get();
        // The call names Entity::Attack because this class's own Attack would begin another pair
        // of strikes.
        if (s && t && t->IsAlive) s->Entity::Attack(t, callback, autoAddStrength);
        else if (callback) callback();
    }, autoAddStrength);
}

// --- Goblin ---------------------------------------------------------------------------------

void Goblin::Die() {
    // Floor and index are read first, while the goblin is still on the floor's list; the
    // replacement needs that index.
    Floor* floor = GetCurrentFloor();
    int index = CurrentIndexInFloor();
    BattleContext* gc = BattleContext::Current();
    // "TYPE+strength"; anything else leaves no replacement and the goblin dies as any enemy.
    std::optional<EntityType> type;
    int replacementStrength = 0;
    bool ok = false;
    if (auto plus = extendData.find('+'); plus != std::string::npos) {
        type = EntityTypeFromName(extendData.substr(0, plus));
        std::string number = extendData.substr(plus + 1);
        auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), replacementStrength);
        // The number must be read to its last character: "SWORD_2+40" gives strength 40, while
        // "SWORD_2+40x" or a missing number is refused.
        ok = type && *type != EntityType::NONE && ec == std::errc() && ptr == number.data() + number.size();
    }
    if (!ok) {
        engine::Log::Warning("Goblin {}: extra data '{}' names no replacement (expected TYPE+strength)", Name(),
                             extendData);
    } else if (floor && gc && index >= 0) {
        Entity* newcomer = gc->CreateOccupant(EntityData(*type, replacementStrength, ""));
        if (newcomer) {
            newcomer->GetNode()->SetPosition(Position());
            // The goblin leaves the list before the newcomer goes in at the same index, so the
            // occupants behind keep their places.
            floor->RemoveEnemyFromList(this);
            floor->AddEnemy(newcomer, index);
            engine::Node* n = newcomer->GetNode();
            // The jump ends where it starts, a hop on the spot.
            Tween::LocalJump(n, n->LocalPosition(), 1.f, 1, 0.5f);
        }
    }
    Enemy::Die();
}

// --- WereWolf --------------------------------------------------------------------------------

void WereWolf::Die() {
    if (isLv2) {
        Enemy::Die();
        return;
    }
    // The first death never reaches Enemy::Die, so no OnEnemyDie event goes out for it. Strength
    // drops to 0 while originStrength keeps the old worth for the revival.
    SetStrengthLabel("");
    strength = 0;
    if (auto* blood = BloodEffectController::Instance())
        blood->SpawnBlood(0, Position() + Vec3{0.f, 0.5f, 0.f}, HeroNode());
    Ref<WereWolf> self(this);
    PlayAnim(dieAnim, [self] {
        WereWolf* w = self.Get();
        if (!w) return;
        w->attackAnim = w->attack2Anim;
        w->idleAnim = w->idle2Anim;
        w->dieAnim = w->die2Anim;
        // With strength at 0, adding ten times originStrength makes that the new strength: 50
        // comes back as 500. The product is computed as long long so it cannot overflow int before
        // the clamp.
        w->AddStrength(AddClamped(0, static_cast<long long>(w->originStrength) * 10));
        engine::Node* grow = w->skeletonRoot.Get();
        if (!grow && w->skeletonAnimator.Get()) grow = w->skeletonAnimator.Get()->GetNode();
        if (grow) Tween::Scale(grow, w->wolfScale, 0.3f).SetEase(engine::Ease::OutBack);
        // It stands up: the pose its fall ended in would hide it under its own badge.
        w->PlayAnim(w->idleAnim, nullptr, true, 1.f);
        w->IsAlive = true;
    }, false, 2.f);
    // Set at once, so the next Die is final; IsAlive stays false until the fall animation ends.
    isLv2 = true;
    IsAlive = false;
}

// --- BonusEntity -------------------------------------------------------------------------------

void BonusEntity::Start() {
    UpdateHpText();
    UpdateHPTextPosition();
}

void BonusEntity::SetFaction(Faction) { faction = Faction::BONUS; }

// Any hit collects the bonus, whatever the attacker's strength.
void BonusEntity::ReceiveDamage(Entity*, Action callback) {
    Die();
    if (callback) callback();
}

void BonusEntity::Die() {
    originPos = Position();
    // Death here only starts the flight: IsAlive and the death callback change now, while Update
    // destroys the node on arrival.
    startMove = true;
    SetStrengthLabel("");
    IsAlive = false;
    InvokeOnDie();
}

void BonusEntity::Update() {
    if (!startMove) return;
    timeCounter += engine::Time::deltaTime;
    float t = std::clamp(timeCounter / moveTime, 0.f, 1.f);
    Player* hero = Hero();
    // The hero's position is read again each frame, so the flight follows a moving hero; without a
    // hero the bonus stays where it was until its time is up.
    Vec3 target = hero ? hero->Position() : originPos;
    GetNode()->SetPosition(originPos + (target - originPos) * t);
    if (timeCounter >= moveTime) {
        startMove = false;
        engine::Node::Destroy(GetNode());
    }
}

void SpellStarStrike::SetFaction(Faction) { faction = Faction::SPELL; }

void SpellStarStrike::ReceiveDamage(Entity* attacker, Action callback) { BonusEntity::ReceiveDamage(attacker, std::move(callback)); }

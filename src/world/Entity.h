#pragma once
// Base of every combatant on a floor: the hero, enemies, items, the pet and the spell.
//
// The rule of the game lives here: a strike kills the target when the target's strength is
// strictly lower than the attacker's, and the killer earns the victim's originStrength as it
// stood when the strike began. Every step of a strike is a completion callback; callbacks hold
// Refs and check that what they touch still exists.

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"
#include "level/EntityType.h"
#include "presentation/AnimationDefine.h"
#include "world/ExchangePlan.h"
#include "world/OnceAction.h"

namespace engine {
class TextLabel;
class ParticleSystem;
}  // namespace engine
class SkeletonAnimator;
class Floor;

using Action = std::function<void()>;

// Strength arithmetic: 32-bit like the sheet, but a sum past the limits stops there instead of
// wrapping round (a strength near two billion gaining more would turn negative).
inline int AddClamped(int a, long long b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > 2147483647LL) return 2147483647;
    if (sum < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(sum);
}

class Entity : public engine::Component {
public:
    using ActionAnimation = AnimationDefine::ActionAnimation;

    Entity();
    ~Entity() override;

    // --- fields (names as the design gives them) ------------------------------
    std::string extendData;
    EntityType entityType = EntityType::NONE;
    engine::Ref<engine::TextLabel> strengthText;
    int strength = 0;
    engine::Ref<Floor> currentFloor;
    engine::Ref<engine::ParticleSystem> diePs;
    engine::Ref<SkeletonAnimator> skeletonAnimator;
    ActionAnimation attackAnim = ActionAnimation::Attack;
    ActionAnimation idleAnim = ActionAnimation::Idle;
    ActionAnimation dieAnim = ActionAnimation::Die;
    bool IsAlive = true;
    float attackRange = 0.7f;
    int originStrength = 0;

    // Index of this entity in its floor's occupants, -1 when absent.
    int CurrentIndexInFloor() const;
    Floor* GetCurrentFloor() const;

    // --- virtual operations, in slot order ------------------------------------------
    void Start() override;  // start hook
    virtual void SetFaction(Faction f);
    virtual void UpdateHpText();
    virtual void BeforeAddStrengthFromKill(Entity* entity, int addStrength, bool autoAddStrength, Action callback);
    virtual void DoAttackAnim(Entity* enemy, int enemyStrength, bool autoAddStrength, Action callback);
    virtual void Attack(Entity* enemy, Action callback, bool autoAddStrength);
    virtual void OnAddedToFloor() {}
    virtual void OnRemoveFloor() {}
    virtual ActionAnimation GetAttackAnimName();
    virtual void AddStrength(long long str);
    void OnDestroy() override;  // destroy hook
    virtual void ReceiveDamage(int damage, Action callback, EntityType enemyType);
    virtual void ReceiveDamage(Entity* entity, Action callback);
    // A blow of an exchange as the rules resolved it: shows its loss, takes the strength it leaves
    // and falls when it fells.
    virtual void ReceiveBlow(const ExchangePlan::Blow& blow, Action callback);
    virtual void Die();
    // The occupant dodges the hero's visit (how it gets out of the way; most kinds cannot).
    virtual void Dodge() {}
    virtual void PlayBloodEffect(bool removeFromParent);
    virtual void SetHPTextScale(float f);

    // --- non-virtual operations ---------------------------------------------------------
    Faction GetFaction() const { return faction; }
    void UpdateHPTextPosition();
    void UpdateOriginStrength() { originStrength = strength; }
    void SetFloor(Floor* floor);
    void SetOnDieCallback(std::function<void(Entity*)> callback) { onDie = std::move(callback); }
    void GenerateMinusHPText(int damage, bool isMoveToLeft);
    void FindComponent();
    int LastDefeatedEnemyStrength() const { return lastDefeatedEnemyStrength; }

    // World position of the entity's node.
    engine::Vec3 Position() const;
    // Where a floating loss text starts from (the feet; the hero's landing spot while he jumps).
    virtual engine::Vec3 LossTextPosition() const { return Position(); }
    // Label helpers; a missing label is ignored.
    void SetStrengthLabel(const std::string& text);
    static constexpr float kLabelHeight = 0.856f;

protected:
    // Plays through the entity's animator; returns false when it has none.
    bool PlayAnim(ActionAnimation anim, Action callback = nullptr, bool loop = false, float speed = 1.f,
                  float delayCallback = 0.f);
    float CurrentAnimDuration() const;
    void InvokeOnDie();
    // The gain presentation: the label pulses to 1.4 and back over 2 × seconds, and counts from
    // `from` up (or down) to `strength`, replacing a count already running in `handle`.
    void PulseStrengthLabel(float seconds);
    void CountStrengthLabel(int from, float seconds, engine::TweenHandle& handle, Action onComplete = nullptr);
    // Shows an effect skeleton, plays one animation on it, calls back and hides it again (the
    // armour and shield breaks).
    static void PlayEffectOnce(SkeletonAnimator* effect, ActionAnimation anim, float speed, Action callback);

    Faction faction = Faction::PLAYER;
    int lastDefeatedEnemyStrength = 0;
    std::function<void(Entity*)> onDie;
    engine::TweenHandle textScaleTween;
    engine::TweenHandle addStrengthTween;
    // Arrivals of attack moves under way. A move tween dies with the mover's node without
    // completing, so OnDestroy runs what is still pending: every turn hears back.
    std::vector<OnceAction> pendingMoves;
    // Call from every OnDestroy override.
    void EndPendingMoves();
};

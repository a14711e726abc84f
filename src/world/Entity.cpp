/*
 * Carries an entity through a strike, a gain of strength and its death. Attack closes the
 * distance, DoAttackAnim swings, the target takes its loss in ReceiveBlow or ReceiveDamage, and
 * BeforeAddStrengthFromKill pays the striker if the target died. Control passes along this chain
 * by callbacks that look their entities up again, since either one may vanish between steps. The
 * strength field changes at once while its label may catch up later, and the floor hears of a
 * death through onDie.
 */
#include "world/Entity.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "presentation/MinusStrengthText.h"
#include "presentation/SkeletonAnimator.h"
#include "presentation/SoundController.h"
#include "world/Floor.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

Entity::Entity() = default;
Entity::~Entity() = default;

// The floor looks among its occupants alone, so a hero it holds as its player gets -1 too.
int Entity::CurrentIndexInFloor() const {
    Floor* f = currentFloor.Get();
    return f ? f->IndexOf(this) : -1;
}

Floor* Entity::GetCurrentFloor() const { return currentFloor.Get(); }

Vec3 Entity::Position() const { return GetNode() ? GetNode()->Position() : Vec3{}; }

void Entity::SetStrengthLabel(const std::string& text) {
    auto* label = strengthText.Get();
    if (!label) return;
    label->SetText(text);
    // The plate goes with the number: a dying occupant has left its floor's badge layout
    // already, and would otherwise carry a blank plate through its fall.
    if (auto* plate = label->GetNode()->GetComponent<engine::SpriteRenderer>()) plate->SetEnabled(!text.empty());
}

// The callback is handed on to the animator; without one it is dropped and the result is false.
bool Entity::PlayAnim(ActionAnimation anim, Action callback, bool loop, float speed, float delayCallback) {
    SkeletonAnimator* animator = skeletonAnimator.Get();
    if (!animator) {
        engine::Log::Warning("Object {} has no skeleton to play {}", Name(), AnimationDefine::GetAnimation(anim));
        return false;
    }
    animator->SetAnimation(anim, std::move(callback), loop, speed, delayCallback);
    return true;
}

float Entity::CurrentAnimDuration() const {
    SkeletonAnimator* animator = skeletonAnimator.Get();
    return animator ? animator->GetCurrentAnimationDuration() : 0.f;
}

void Entity::Start() {
    UpdateHpText();
    PlayAnim(idleAnim, nullptr, true, 1.f);
    UpdateHPTextPosition();
}

void Entity::SetFaction(Faction f) { faction = f; }

void Entity::UpdateHpText() { SetStrengthLabel(std::to_string(strength)); }

// The killer's reward waits 0.3 seconds, but the victim's worth is readable through
// LastDefeatedEnemyStrength at once.
void Entity::BeforeAddStrengthFromKill(Entity* /*entity*/, int addStrength, bool autoAddStrength, Action callback) {
    lastDefeatedEnemyStrength = addStrength;
    Ref<Entity> self(this);
    Tween::DelayedCall(0.3f, [self, addStrength, autoAddStrength, callback = std::move(callback)] {
        // The callback runs before the gain, so it still sees the old strength. The killer is
        // looked up afterwards because the callback may have removed it.
        if (callback) callback();
        if (autoAddStrength)
            if (auto* s = self.Get()) s->AddStrength(addStrength);
    });
}

void Entity::DoAttackAnim(Entity* enemy, int enemyStrength, bool autoAddStrength, Action callback) {
    Ref<Entity> self(this), target(enemy);
    auto afterHit = [self, target, enemyStrength, autoAddStrength, callback] {
        Entity* t = target.Get();
        Entity* s = self.Get();
        // Die clears IsAlive before the blow's callback runs, so this test already knows the
        // outcome. A surviving target earns the striker nothing.
        if (!s || !t || t->IsAlive) {
            if (callback) callback();
            return;
        }
        s->BeforeAddStrengthFromKill(t, enemyStrength, autoAddStrength, callback);
    };
    auto onStrikeEnd = [self, target, afterHit, callback] {
        Entity* s = self.Get();
        if (s) s->PlayAnim(s->idleAnim, nullptr, true, 1.f);
        Entity* t = target.Get();
        if (!s || !t) {
            if (callback) callback();
            return;
        }
        // An occupant's blow in an exchange lands as the rules resolved it.
        Floor* floor = s->GetCurrentFloor();
        // TakeBlow(true) gives a blow when the next one in the plan falls on the hero. Otherwise
        // ReceiveDamage settles the strike by comparing strengths.
        if (auto blow = floor ? floor->TakeBlow(true) : std::nullopt) t->ReceiveBlow(*blow, afterHit);
        else t->ReceiveDamage(s, afterHit);
    };
    PlayAnim(GetAttackAnimName(), onStrikeEnd, false, 2.f);
    // Read after PlayAnim, because the duration is that of the animation now playing.
    float d = CurrentAnimDuration();
    // Sound and blood come a quarter of that duration in, before the damage is settled, so they
    // show even when the target survives.
    Tween::DelayedCall(d * 0.25f, [target] {
        if (auto* sound = SoundController::Instance()) sound->PlaySlashAttack();
        if (auto* t = target.Get()) t->PlayBloodEffect(true);
    });
}

// Strikes from where it stands when the target is within attackRange, else first moves just far
// enough along x. With a range of 0.7, an attacker at 0 and a target at 3, step is 2.3 and the
// move ends at 2.3. The move takes 0.5 seconds whatever the distance.
void Entity::Attack(Entity* enemy, Action callback, bool autoAddStrength) {
    if (!enemy) {
        if (callback) callback();
        return;
    }
    int enemyStrength = enemy->originStrength;
    Vec3 self = Position();
    Vec3 target = enemy->Position();
    float dx = std::fabs(target.x - self.x);
    if (dx > attackRange) {
        float step = dx - attackRange;
        Vec3 to = self;
        to.x += self.x > target.x ? -step : step;
        Ref<Entity> me(this), them(enemy);
        OnceAction arrive([me, them, enemyStrength, autoAddStrength, callback] {
            Entity* m = me.Get();
            Entity* t = them.Get();
            if (!m || !t) {
                if (callback) callback();
                return;
            }
            m->DoAttackAnim(t, enemyStrength, autoAddStrength, callback);
        });
        // Arrivals that have already run are dropped here, so the list does not grow with every
        // move.
        std::erase_if(pendingMoves, [](const OnceAction& a) { return !a.Pending(); });
        pendingMoves.push_back(arrive);
        Tween::Move(GetNode(), to, 0.5f).OnComplete([arrive] { arrive(); });
        return;
    }
    DoAttackAnim(enemy, enemyStrength, autoAddStrength, std::move(callback));
}

Entity::ActionAnimation Entity::GetAttackAnimName() { return attackAnim; }

// The new strength counts at once; the label alone is animated. An animation of 0.9 seconds gives
// a count of 0.3 seconds and a pulse of 0.1 each way. originStrength follows, so whoever defeats
// this entity later earns the raised value.
void Entity::AddStrength(long long str) {
    Ref<Entity> self(this);
    PlayAnim(ActionAnimation::PowerUp, [self] {
        if (auto* s = self.Get()) s->PlayAnim(s->idleAnim, nullptr, true, 1.f);
    }, false, 2.f);
    float d = CurrentAnimDuration() / 3.f;
    PulseStrengthLabel(d / 3.f);
    // Kept before the sum, as the count has to start from the old number.
    int shown = strength;
    strength = AddClamped(strength, str);
    originStrength = strength;
    CountStrengthLabel(shown, d, addStrengthTween);
}

void Entity::PulseStrengthLabel(float seconds) {
    textScaleTween.Kill();
    if (auto* label = strengthText.Get())
        textScaleTween = Tween::Scale(label->GetNode(), 1.4f, seconds).SetLoops(2, engine::LoopType::Yoyo);
}

void Entity::CountStrengthLabel(int from, float seconds, engine::TweenHandle& handle, Action onComplete) {
    handle.Kill();
    Ref<Entity> self(this);
    handle = Tween::ValueInt(from, strength, seconds, [self](int v) {
                 if (auto* s = self.Get()) s->SetStrengthLabel(std::to_string(v));
             })
                 .SetTarget(this)
                 .OnComplete([self, onComplete] {
                     // UpdateHpText comes last and reads strength afresh, so the label ends on the
                     // current value even if it changed during the count. It also restores the
                     // label format of kinds that override it.
                     if (onComplete) onComplete();
                     if (auto* s = self.Get()) s->UpdateHpText();
                 });
}

void Entity::PlayEffectOnce(SkeletonAnimator* effect, ActionAnimation anim, float speed, Action callback) {
    if (!effect) {
        if (callback) callback();
        return;
    }
    effect->GetNode()->SetActive(true);
    Ref<SkeletonAnimator> ref(effect);
    // The callback runs while the effect is still visible, and may destroy it, hence the check
    // before hiding.
    effect->SetAnimation(anim, [ref, callback] {
        if (callback) callback();
        if (auto* e = ref.Get()) e->GetNode()->SetActive(false);
    }, false, speed);
}

void Entity::OnDestroy() {
    textScaleTween.Kill();
    addStrengthTween.Kill();
    EndPendingMoves();
}

// The list is moved out first, because an arrival's callback may start another attack and add to
// pendingMoves during the loop.
void Entity::EndPendingMoves() {
    std::vector<OnceAction> pending = std::move(pendingMoves);
    pendingMoves.clear();
    for (const OnceAction& a : pending) a();
}

// Damage by amount is subtracted and kills at zero: strength 10 hit for 10 dies. The widening cast
// comes before the minus sign so that even the lowest int can be negated.
void Entity::ReceiveDamage(int damage, Action callback, EntityType /*enemyType*/) {
    strength = AddClamped(strength, -static_cast<long long>(damage));
    GenerateMinusHPText(damage, faction == Faction::PLAYER);
    if (strength <= 0) Die();
    if (callback) callback();
}

// Damage by an attacker compares strengths and subtracts nothing: 10 struck by 10 survives, 9
// struck by 10 dies. The loss text shows the attacker's whole strength.
void Entity::ReceiveDamage(Entity* entity, Action callback) {
    if (entity) {
        GenerateMinusHPText(entity->strength, faction == Faction::PLAYER);
        if (strength < entity->strength) Die();
    }
    if (callback) callback();
}

// Death follows the blow's fells flag, not the strength left. Strength is set first because
// GenerateMinusHPText redraws the label from it.
void Entity::ReceiveBlow(const ExchangePlan::Blow& blow, Action callback) {
    strength = blow.shows;
    GenerateMinusHPText(blow.amount, faction == Faction::PLAYER);
    if (blow.fells) Die();
    if (callback) callback();
}

void Entity::InvokeOnDie() {
    if (onDie) {
        auto handler = onDie;  // the handler may replace onDie while it runs
        handler(this);
    }
}

// The node stays until the death animation ends, but the entity counts as dead right away. IsAlive
// is cleared before the handler runs, so whatever the handler triggers sees it dead.
void Entity::Die() {
    Ref<Entity> self(this);
    PlayAnim(dieAnim, [self] {
        if (auto* s = self.Get()) engine::Node::Destroy(s->GetNode());
    }, false, 1.f);
    SetStrengthLabel("");
    IsAlive = false;
    InvokeOnDie();
}

void Entity::PlayBloodEffect(bool removeFromParent) {
    engine::ParticleSystem* ps = diePs.Get();
    if (!ps) return;
    if (removeFromParent) {
        // Outlives the entity at the scene root; frees itself when its particles are gone.
        ps->GetNode()->SetParent(nullptr, true);
        ps->destroyWhenDone = true;
    }
    ps->GetNode()->SetActive(true);
    ps->Play();
}

void Entity::SetHPTextScale(float f) {
    if (auto* label = strengthText.Get()) label->GetNode()->SetLocalScale({f, f, f});
}

void Entity::UpdateHPTextPosition() {
    if (auto* label = strengthText.Get()) label->GetNode()->SetLocalPosition({0.f, kLabelHeight, 0.f});
}

// Moves the back reference alone; AddEnemy and AddPlayer enter the entity in the floor themselves.
// The early return matters to AddPlayer, which records the hero before calling this: on the same
// floor, RemovePlayer must not follow.
void Entity::SetFloor(Floor* floor) {
    Floor* current = currentFloor.Get();
    if (floor == current) return;
    if (current) current->RemovePlayer();
    currentFloor = floor;
}

// Changes no strength itself. Callers that lower it do so beforehand, so the refreshed label
// agrees with the loss.
void Entity::GenerateMinusHPText(int damage, bool isMoveToLeft) {
    MinusStrengthText::Spawn(damage, LossTextPosition(), isMoveToLeft);
    UpdateHpText();
}

void Entity::FindComponent() {
    if (!GetNode()) return;
    strengthText = GetNode()->GetComponentInChildren<engine::TextLabel>(true);
    diePs = GetNode()->GetComponentInChildren<engine::ParticleSystem>(true);
    skeletonAnimator = GetNode()->GetComponentInChildren<SkeletonAnimator>(true);
}

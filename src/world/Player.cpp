/*
 * Runs the hero's turn: a jump onto a floor, the treatment of whatever stands there, and payment
 * once the visit is over. Attack leaves what was earned in lastDefeatedEnemyStrength or
 * lastAddArmor, and AddStrengthAfterJump or PayGain later turns it into strength or armour.
 * Strength growth runs through CheckLevel and LevelUp, which swap the skeleton of the worn skin,
 * and it also raises the pet. Most steps finish through tweens or animation callbacks, so they
 * hold a Ref instead of a bare pointer and test it again when they run. Once IsAlive is false,
 * PlayHeroAnim starts nothing more, which keeps the death animation in place.
 */
#include "world/Player.h"

#include <cmath>

#include "world/BattleContext.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "foundation/EventSystemServiceStatic.h"
#include "foundation/GameConstant.h"
#include "foundation/Utils.h"
#include "meta/Chatbox.h"
#include "meta/MCSkin.h"
#include "meta/ResourceController.h"
#include "meta/SkinData.h"
#include "meta/SkinHelper.h"
#include "meta/SkinType.h"
#include "presentation/CameraController.h"
#include "world/EffectControl.h"
#include "presentation/SkeletonAnimator.h"
#include "presentation/SoundController.h"
#include "presentation/TimeController.h"
#include "world/Floor.h"
#include "world/PetDragon.h"
#include "world/SpellStarController.h"
#include "world/Vampire.h"

using engine::Node;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

namespace {
constexpr const char* kSwordSlot = "sword";
// The main menu's send-off pose doubles as the win's cheer.
constexpr const char* kCheerAnimation = "Start";
// An index outside 0 to 3 gives nullptr, which SetSword ignores, so the skeleton keeps the
// attachment it already has.
const char* SwordForLevel(int level) {
    switch (level) {
        case 0: return "Weapon_3";
        case 1: return "Weapon_4";
        case 2: return "Weapon_2";
        case 3: return "Weapon_5";
        default: return nullptr;
    }
}
void SetSword(SkeletonAnimator* animator, const char* attachment) {
    if (!animator || !attachment) return;
    if (auto* sa = animator->GetSkeletonAnimation())
        if (auto* sk = sa->GetSkeleton()) sk->SetAttachment(kSwordSlot, attachment);
}
SoundController* Sound() { return SoundController::Instance(); }
}  // namespace

// Thresholds must rise from first to last, because CheckLevel searches from the end and stops at
// the first one reached. A strength of 1250 passes over 4000 and stops at 1200, index 2. The
// leading 0 gives a level to a hero with any strength from zero up.
std::vector<LevelSkeletonInfo> Player::DefaultLevelSkeletons() { return {{0}, {300}, {1200}, {4000}}; }

Player::Player() {
    faction = Faction::PLAYER;
    levelSkeletons = DefaultLevelSkeletons();
    // Eases the flight: after 60 percent of the time the hero has covered 75 percent of the way,
    // so the jump slows towards the landing.
    jumpCurve = engine::Curve::Smooth({{0.f, 0.f}, {0.6f, 0.75f}, {1.f, 1.f}});
}

Player::~Player() = default;

PetDragon* Player::GetPet() const { return petDragon.Get(); }

std::string Player::CurrentSkinName() const { return wornSkin ? std::string(ToString(*wornSkin)) : std::string(); }

// An empty optional is unequal to any skin type, so this is false before the first skin is worn.
bool Player::WearsDefaultSkin() const { return wornSkin == SkinType::DEFAULT; }

void Player::Awake() {
    Ref<Player> self(this);
    // The key "Player.OnSetSkin" has to match the one in OnDestroy, or the listener would stay
    // registered. The lambda captures a Ref because an event can arrive after the hero is gone.
    EventSystemServiceStatic::AddListener(this, GameConstant::EventName::OnSetSkin, "Player.OnSetSkin",
                                          [self](const EventArgs& args) {
                                              Player* p = self.Get();
                                              if (!p || args.empty()) return;
                                              // The pointer form of any_cast yields null instead
                                              // of throwing when the argument is not a
                                              // std::string, so such an event is ignored.
                                              if (auto* name = std::any_cast<std::string>(&args[0])) p->OnSetSkin(*name);
                                          });
}

void Player::Start() {
    UpdateArmorText();
    if (!skinHelper) skinHelper = std::make_unique<SkinHelper>();
    // Dresses the hero in the stored skin; until this runs, currentLevel is -1 and no skeleton has
    // been picked from a skin.
    OnSetSkin(skinHelper->GetLastSkin());
    Entity::Start();
}

bool Player::PlayHeroAnim(ActionAnimation anim, Action callback, bool loop, float speed, float delayCallback) {
    // The callback is dropped here, not called. A caller whose turn depends on it must look at the
    // returned false and call it itself, as PayGain does.
    if (!IsAlive) return false;
    return PlayAnim(anim, std::move(callback), loop, speed, delayCallback);
}

// --- jumping ------------------------------------------------------------------------------

float Player::JumpPowerFor(float jumpPower, Vec3 from, Vec3 to) {
    // With jumpPower 1, a distance of 4 gives 0.25 when going up and is raised to 2 when going
    // down; a distance of 0.25 gives 4 either way. The threshold also keeps the division away from
    // zero.
    float dist = Vec3::Distance(from, to);
    float power = dist > 1e-4f ? jumpPower / dist : 2.f;  // no distance: a plain hop
    if (power < 2.f && from.y > to.y) power = 2.f;
    return power;
}

void Player::JumpToFloor(Floor* floor, Action callback) {
    // The landing point is aimed before it is read on the next line; the other order could use the
    // point as it stood for an earlier visit.
    if (floor) floor->AimPlayerPosition();
    JumpToPosition(floor, floor ? floor->playerPosition.Get() : nullptr, std::move(callback));
}

void Player::JumpBackToFloor(Floor* floor, Action callback) {
    JumpToPosition(floor, floor ? floor->playerPositionJumpBack.Get() : nullptr, std::move(callback));
}

// Splits the jump in two: RunJumpAnim owns the animations and the callback, while the delayed
// tween moves the node. The move starts at 0.2 s and lasts 0.5 s, so it ends at 0.7 s, together
// with the second jump effect. If the landing point vanishes during the first 0.2 s the hero stays
// where he is, but the animations still run and report.
void Player::JumpToPosition(Floor* floor, Node* point, Action callback) {
    if (!floor || !point) {
        if (callback) callback();
        return;
    }
    // Measured before the delay, from the places held at the moment of the order; the tween later
    // receives this fixed value.
    float power = JumpPowerFor(jumpPower, Position(), point->Position());
    RunJumpAnim(std::move(callback));
    Ref<Player> self(this);
    Ref<Node> target(point);
    Ref<Floor> floorRef(floor);
    Tween::DelayedCall(0.2f, [self, target, floorRef, power] {
        Player* p = self.Get();
        Node* t = target.Get();
        if (!p || !t) return;
        p->GetNode()->SetParent(t, true);
        // Local to the landing point, so a floor that moves meanwhile (the tower growing
        // under it) carries the hero with it and he lands on it.
        Vec3 dest{0.f, 0.f, 0.f};
        if (Floor* f = floorRef.Get(); f && f->HasNPC()) dest.x += kBesideCaptiveX;
        Tween::LocalJump(p->GetNode(), dest, power, 1, 0.5f).SetEase(p->jumpCurve);
    });
}

// Timeline from the call: Jump_1 at 0 s, looping Jump_2 at 0.3 s, Jump_3 at 0.5 s, second effect
// at 0.7 s. The callback belongs to Jump_3 alone, so the times here and the move in JumpToPosition
// have to be changed together.
void Player::RunJumpAnim(Action callback) {
    if (auto* gc = BattleContext::Current()) gc->PlayJumpEffect(Position());
    PlayHeroAnim(ActionAnimation::Jump_1, nullptr, false, 2.f);
    Ref<Player> self(this);
    Tween::DelayedCall(0.3f, [self] {
        if (auto* p = self.Get()) p->PlayHeroAnim(ActionAnimation::Jump_2, nullptr, true, 1.f);
    });
    Tween::DelayedCall(0.5f, [self, callback] {
        Player* p = self.Get();
        if (!p) return;
        // A hero that died in the air keeps its death animation; the landing is not reported.
        p->PlayHeroAnim(ActionAnimation::Jump_3, callback, false, 3.f);
    });
    Tween::DelayedCall(0.7f, [self] {
        if (auto* p = self.Get())
            if (auto* gc = BattleContext::Current()) gc->PlayJumpEffect(p->Position());
    });
}

// --- the hero's action ------------------------------------------------------------------------

void Player::Attack(Entity* enemy, Action callback, bool /*autoAddStrength*/) {
    if (!enemy) {
        if (callback) callback();
        return;
    }
    Ref<Player> self(this);
    Ref<Entity> target(enemy);
    // Spells, pets and bonuses are collected: the hero stays idle and the occupant merely receives
    // his damage. Every other faction leaves the switch and is fought.
    switch (enemy->GetFaction()) {
        case Faction::SPELL: {
            // Clears the account first, so a gain left from an earlier visit is not paid again if
            // this one earns nothing.
            lastDefeatedEnemyStrength = 0;
            PlayHeroAnim(ActionAnimation::Idle, nullptr, true, 1.f);
            // Copied now because the callback runs later, when the spell may no longer exist.
            int power = enemy->originStrength;
            enemy->ReceiveDamage(this, [self, power, callback] {
                auto* stars = SpellStarController::Instance();
                if (!stars) {
                    if (callback) callback();
                    return;
                }
                // The total reported by the stars, not the spell's own power, is what gets banked.
                // The callback runs even if the hero is gone by then, so the turn can go on.
                stars->Spawn(power, [self, callback](int total) {
                    if (auto* p = self.Get()) p->lastDefeatedEnemyStrength = total;
                    if (callback) callback();
                });
            });
            return;
        }
        case Faction::PET: {
            lastDefeatedEnemyStrength = 0;
            PlayHeroAnim(ActionAnimation::Idle, nullptr, true, 1.f);
            enemy->ReceiveDamage(this, [self, target, callback] {
                Player* p = self.Get();
                // The occupant may already be on its way out when this runs, so the plain Get is
                // not enough here. The pet is adopted only if the touch really ended its life as
                // an occupant.
                Entity* pet = target.GetEvenIfDestroying();
                if (p && pet && !pet->IsAlive) p->AddPet(pet);
                Tween::DelayedCall(0.5f, [callback] {
                    if (callback) callback();
                });
            });
            return;
        }
        case Faction::BONUS: {
            // Value and kind are read before the hit, since the item may have changed or gone by
            // the time the callback needs them.
            int value = enemy->strength;
            PlayHeroAnim(ActionAnimation::Idle, nullptr, true, 1.f);
            EntityType kind = enemy->entityType;
            enemy->ReceiveDamage(this, [self, target, value, kind, callback] {
                Player* p = self.Get();
                Entity* item = target.GetEvenIfDestroying();
                if (p && item && !item->IsAlive) {
                    p->OnKill(kind);
                    // Armour and strength go to separate accounts. An armour item leaves
                    // lastDefeatedEnemyStrength untouched, so both can be set when
                    // AddStrengthAfterJump is called.
                    if (NameContains(kind, "ARMOR")) p->lastAddArmor = value;
                    else p->lastDefeatedEnemyStrength = value;
                }
                if (callback) callback();
            });
            return;
        }
        default: break;
    }
    // The pet strikes first and the hero follows from its callback. If the enemy is still alive,
    // BaseAttack continues the fight; if the pet's projectile finished it, the hero skips his blow
    // and banks the enemy's originStrength, its strength before the damage.
    if (PetDragon* pet = petDragon.Get()) {
        pet->Attack(enemy, [self, target, callback] {
            Player* p = self.Get();
            Entity* e = target.Get();
            if (!p) {
                if (callback) callback();
                return;
            }
            if (e && e->IsAlive) {
                p->BaseAttack(e, callback);
            } else {
                Entity* dead = target.GetEvenIfDestroying();
                p->lastDefeatedEnemyStrength = dead ? dead->originStrength : 0;
                if (callback) callback();
            }
        }, true);
        return;
    }
    BaseAttack(enemy, std::move(callback));
}

void Player::BaseAttack(Entity* enemy, Action callback) {
    // A bomber gets no sword swing. Its callback travels with ReceiveDamage, so the reward step is
    // given a null one; passing it to both would report the turn twice.
    if (NameContains(enemy->entityType, "BOMBER")) {
        enemy->ReceiveDamage(this, std::move(callback));
        BeforeAddStrengthFromKill(enemy, 0, false, nullptr);
        return;
    }
    // The base version is named explicitly: a virtual call would land in Player::Attack, which
    // leads straight back here without end.
    Entity::Attack(enemy, std::move(callback), false);
}

void Player::DoAttackAnim(Entity* enemy, int enemyStrength, bool autoAddStrength, Action callback) {
    MCSkin* skin = currentSkin.Get();
    // These defaults hold when there is no skin, no level yet, or no animation data for the level.
    float speed = 1.f, delayAfter = 0.f;
    if (skin && currentLevel >= 0) {
        if (const AnimationData* data = skin->GetAnimationData(currentLevel)) {
            speed = data->speed;
            delayAfter = data->delayAfter;
        }
    }
    if (auto* animator = skeletonAnimator.Get())
        if (auto* sa = animator->GetSkeletonAnimation())
            if (auto* state = sa->GetState()) state->ClearTracks();
    Ref<Player> self(this);
    Ref<Entity> target(enemy);
    // Runs after the blow has been dealt. The reward is given only for a dead enemy; if it
    // survived, or either side is gone, the turn is simply handed back.
    auto afterHit = [self, target, enemyStrength, autoAddStrength, callback] {
        Player* p = self.Get();
        Entity* e = target.GetEvenIfDestroying();
        if (!p || !e || e->IsAlive) {
            if (callback) callback();
            return;
        }
        p->OnKillEnemy(e);
        p->BeforeAddStrengthFromKill(e, enemyStrength, autoAddStrength, callback);
    };
    // The damage falls when the hero's attack animation reports its end, not when it starts, and
    // the hero returns to idle straight after.
    PlayHeroAnim(GetAttackAnimName(), [self, target, afterHit, callback] {
        Player* p = self.Get();
        Entity* e = target.Get();
        if (!p || !e) {
            if (callback) callback();
            return;
        }
        // The hero's blow lands as the rules resolved it.
        Floor* floor = e->GetCurrentFloor();
        // A blow already resolved for this floor is applied as it is; only without one does the
        // enemy work out the damage from the hero himself.
        if (auto blow = floor ? floor->TakeBlow(false) : std::nullopt) e->ReceiveBlow(*blow, afterHit);
        else e->ReceiveDamage(p, afterHit);
        p->PlayHeroAnim(ActionAnimation::Idle, nullptr, true, 1.f);
    }, false, speed, delayAfter);
    // The enemy swings at the same moment as the hero, so the two animations overlap. This is only
    // the look; its damage is not dealt here.
    if (enemy) {
        if (auto* a = enemy->skeletonAnimator.Get()) a->SetAnimation(enemy->attackAnim, nullptr, false, 1.f);
    }
    // Read after the attack was started, so it measures the swing. Sound and blood come a quarter
    // of the way in, 0.2 s into a swing of 0.8 s, and the camera shakes from level index 2 up.
    float d = CurrentAnimDuration();
    int level = currentLevel;
    Tween::DelayedCall(d * 0.25f, [target, level] {
        if (level > 1)
            if (auto* cam = CameraController::Instance()) cam->Shake();
        if (auto* s = Sound()) s->PlaySlashAttack();
        if (auto* e = target.Get()) e->PlayBloodEffect(true);
    });
}

// The default skin varies its strike only at level 0, picking at random from attackAnims, and uses
// Attack_1 above that. Other skins have one strike per level, with Attack_1 for an index outside 0
// to 3.
Entity::ActionAnimation Player::GetAttackAnimName() {
    if (!WearsDefaultSkin()) {
        switch (currentLevel) {
            case 0: return ActionAnimation::Attack_LVL1;
            case 1: return ActionAnimation::Attack_LVL2;
            case 2: return ActionAnimation::Attack_LVL3;
            case 3: return ActionAnimation::Attack_LVL4;
            default: return ActionAnimation::Attack_1;
        }
    }
    if (currentLevel == 0) return Utils::PickRandom(attackAnims);
    return ActionAnimation::Attack_1;
}

void Player::BeforeAddStrengthFromKill(Entity* entity, int addStrength, bool autoAddStrength, Action callback) {
    // A vampire is worth its blood on top: a reward of 40 with strengthFromBlood 15 goes to the
    // base class as 55. AddClamped guards the sum against overflow.
    if (auto* vampire = dynamic_cast<Vampire*>(entity)) addStrength = AddClamped(addStrength, vampire->strengthFromBlood);
    Entity::BeforeAddStrengthFromKill(entity, addStrength, autoAddStrength, std::move(callback));
}

// --- gains --------------------------------------------------------------------------------------

void Player::AddStrengthAfterJump(Action callback) {
    ExchangePlan::Gain gain;
    if (lastAddArmor != 0) gain = {lastAddArmor, true};
    else gain = {lastDefeatedEnemyStrength, false};
    // An armour gain leaves a strength gain counted for the next payment, as it always has.
    if (gain.armor) {
        // PayGain clears both accounts, so the strength is saved first and put back afterwards.
        // With 50 armour and 30 strength waiting, this call pays the 50 and the next pays the 30.
        // The test for zero protects a new gain that the callback may have banked in the meantime.
        const int kept = lastDefeatedEnemyStrength;
        PayGain(gain, std::move(callback));
        if (kept != 0 && lastDefeatedEnemyStrength == 0) lastDefeatedEnemyStrength = kept;
        return;
    }
    PayGain(gain, std::move(callback));
}

void Player::PayGain(const ExchangePlan::Gain& gain, Action callback) {
    // Both accounts are emptied before any callback can run, so nothing is paid twice and whatever
    // a callback banks survives.
    lastAddArmor = 0;
    lastDefeatedEnemyStrength = 0;
    Ref<Player> self(this);
    if (gain.armor && gain.amount != 0) {
        // Armour is replaced, not added to: a hero with 20 who picks up 50 has 50.
        armor = gain.amount;
        UpdateArmorText();
        if (auto* label = armorText.Get()) {
            // Stops a pulse still running on the badge before starting another. Two yoyo loops go
            // up to 1.4 and back, 0.5 s in all.
            Tween::KillTarget(label->GetNode(), false);
            Tween::Scale(label->GetNode(), 1.4f, 0.25f).SetLoops(2, engine::LoopType::Yoyo);
        }
        if (auto* s = Sound()) s->PlayAddStrength();
        bool started = PlayHeroAnim(ActionAnimation::PowerUp, [self, callback] {
            if (Player* p = self.Get()) p->IdleUnlessAttacking();
            if (callback) callback();
        }, false, 3.5f);
        // A dead hero starts no animation and the callback was dropped with it, so it is called
        // here to let the turn end.
        if (!started && callback) callback();
        return;
    }
    if (gain.amount != 0) {
        // Stored before AddStrength, whose label count calls it on reaching the new number.
        onAddStrengthCallback = std::move(callback);
        AddStrength(gain.amount);
        return;
    }
    PlayHeroAnim(ActionAnimation::Idle, nullptr, true, 1.f);
    if (callback) callback();
}

void Player::IdleUnlessAttacking() {
    SkeletonAnimator* a = skeletonAnimator.Get();
    if (!a) return;
    for (auto anim : attackAnims)
        if (a->CurrentAnimation() == anim) return;
    PlayHeroAnim(ActionAnimation::Idle, nullptr, true, 1.f);
}

void Player::Cheer() {
    if (!IsAlive) return;
    SkeletonAnimator* a = skeletonAnimator.Get();
    engine::SkeletonAnimation* skeleton = a ? a->GetSkeletonAnimation() : nullptr;
    if (!skeleton) return;
    // At normal speed the cheer lasts exactly its duration, which the delayed return to idle below
    // relies on.
    skeleton->GetState()->timeScale = 1.f;
    const engine::Animation* cheer = skeleton->SetAnimation(kCheerAnimation, false);
    if (!cheer) return;
    Ref<Player> self(this);
    Tween::DelayedCall(cheer->duration, [self] {
        if (Player* p = self.Get()) p->PlayHeroAnim(ActionAnimation::Idle, nullptr, true, 1.f);
    }, false);
}

// The value changes at once and only the label lags behind, counting from the old number to the
// new. The end of that count, not the end of the PowerUp animation, releases
// onAddStrengthCallback.
void Player::AddStrength(long long str) {
    if (auto* s = Sound()) s->PlayAddStrength();
    // Based on the animation playing before PowerUp starts: 1.2 s gives a count of 0.3 s and a
    // pulse step of 0.075 s.
    float d = CurrentAnimDuration() * 0.25f;
    PulseStrengthLabel(d * 0.25f);
    int shown = strength;
    strength = AddClamped(strength, str);
    // Comes before PowerUp because a level-up swaps the skeleton, and the animation has to play on
    // the new one.
    CheckLevel();
    Ref<Player> self(this);
    PlayHeroAnim(ActionAnimation::PowerUp, [self] {
        if (Player* p = self.Get()) p->IdleUnlessAttacking();
    }, false, 3.5f);
    CountStrengthLabel(shown, d, increasePowerTween, [self] {
        Player* p = self.Get();
        if (!p || !p->onAddStrengthCallback) return;
        // Taken out and cleared before the call, so a callback that starts another payment can
        // store its own without having it wiped.
        auto cb = std::move(p->onAddStrengthCallback);
        p->onAddStrengthCallback = nullptr;
        cb();
    });
    if (PetDragon* pet = petDragon.Get()) {
        // Multiplied in 64 bits so large strengths cannot overflow. At 10 percent a strength of
        // 1255 gives 125.5, cut to 125; AddStrength expects a difference, so a pet at 100 receives
        // 25.
        long long product = static_cast<long long>(pet->percentDamage) * strength;
        int target = static_cast<int>(std::trunc(double(product) / 100.0));
        pet->AddStrength(static_cast<long long>(target) - pet->strength);
    }
}

Vec3 Player::LossTextPosition() const {
    Vec3 at = Position();
    // The parent is the landing point once JumpToPosition has moved the hero under it. At height 3
    // above a point at height 1, the text appears at 1.
    if (Node* point = GetNode() ? GetNode()->GetParent() : nullptr) at.y = std::min(at.y, point->Position().y);
    return at;
}

// Levels only rise. A jump from 0 to 4500 goes straight to index 3, while a hero at index 2 who
// falls to 900 finds index 1 and keeps his look.
bool Player::CheckLevel() {
    for (int i = int(levelSkeletons.size()) - 1; i >= 0; --i) {
        if (levelSkeletons[size_t(i)].strength <= strength) {
            if (i > currentLevel) {
                LevelUp(i);
                return true;
            }
            return false;
        }
    }
    return false;
}

void Player::LevelUp(int nextLevel) {
    if (auto* effect = levelUpEffect.Get()) {
        effect->GetNode()->SetActive(true);
        effect->SetAnimation("LVL-up", [] {}, false, 1.5f);
    }
    // The old skeleton is hidden before skeletonAnimator is pointed at the new one; afterwards
    // there would be no handle left to hide it by.
    if (auto* current = skeletonAnimator.Get()) current->GetNode()->SetActive(false);
    MCSkin* skin = currentSkin.Get();
    if (skin) {
        skeletonAnimator = skin->GetSkeleton(nextLevel);
        if (auto* a = skeletonAnimator.Get()) a->GetNode()->SetActive(true);
    }
    if (WearsDefaultSkin()) SetSword(skeletonAnimator.Get(), SwordForLevel(nextLevel));
    currentLevel = nextLevel;
}

void Player::OnSetSkin(const std::string& skinName) {
    ResourceController* resources = ResourceController::Instance();
    // A stored skin that names no record wears the default look, so the hero stays drawable.
    const SkinData* data = resources ? resources->GetWearableSkinData(skinName) : nullptr;
    // Without a usable record the hero keeps whatever he is wearing, since nothing has been torn
    // down yet.
    if (!data) return;
    wornSkin = data->skinType;
    if (MCSkin* old = currentSkin.Get()) Node::DestroyImmediate(old->GetNode());
    // Starting again from -1 makes any level count as a rise, so CheckLevel sets up the new skin
    // for the present strength: 500 leads to LevelUp(1).
    currentLevel = -1;
    // Forgets the destroyed skin's skeleton, so LevelUp does not try to hide it.
    skeletonAnimator = nullptr;
    Node* skinNode = engine::Prefabs::Instantiate(data->mcSkin, GetNode());
    if (skinNode) {
        const float k = Floor::DefaultLayout().bodyScale;
        skinNode->SetLocalScale({k, k, 1.f});
    }
    currentSkin = skinNode ? skinNode->GetComponent<MCSkin>() : nullptr;
    // Must come before CheckLevel, which shows the one skeleton that fits; hiding afterwards would
    // blank the hero.
    if (MCSkin* skin = currentSkin.Get()) skin->HideAll();
    CheckLevel();
    if (MCSkin* skin = currentSkin.Get()) {
        // Falls back to the first skeleton if no threshold was reached and the level is still -1.
        skeletonAnimator = skin->GetSkeleton(std::max(currentLevel, 0));
        if (auto* a = skeletonAnimator.Get()) a->GetNode()->SetActive(true);
    }
    if (WearsDefaultSkin()) SetSword(skeletonAnimator.Get(), "Weapon_3");
    if (IsAlive) PlayAnim(idleAnim, nullptr, true, 1.f);
}

// --- taking blows ------------------------------------------------------------------------------

void Player::ReceiveDamage(Entity* attacker, Action callback) {
    if (!attacker) {
        if (callback) callback();
        return;
    }
    // Armour takes the whole blow and nothing spills over: 30 armour against 50 breaks, with
    // strength untouched. When it breaks, the callback is handed to the breaking effect instead of
    // being called here.
    if (armor > 0) {
        armor = AddClamped(armor, -static_cast<long long>(attacker->strength));
        GenerateMinusHPText(attacker->strength, true);
        UpdateArmorText();
        if (armor <= 0) PlayBrokeArmorEffect(std::move(callback));
        else if (callback) callback();
        return;
    }
    // A tie is fatal: against an attacker of 40, a hero with 41 is left with 1 and a hero with 40
    // dies.
    if (attacker->strength < strength) {
        strength = AddClamped(strength, -static_cast<long long>(attacker->strength));
        GenerateMinusHPText(attacker->strength, true);
    } else {
        Die();
    }
    if (callback) callback();
}

void Player::ReceiveBlow(const ExchangePlan::Blow& blow, Action callback) {
    // Checked before armour, so a felling blow kills even an armoured hero. The other branches
    // copy the finished numbers from the blow and do no arithmetic of their own.
    if (blow.fells) {
        Die();
        if (callback) callback();
        return;
    }
    // A blow on an armoured hero takes from the armour badge.
    if (armor > 0) {
        armor = blow.armor;
        GenerateMinusHPText(blow.amount, true);
        UpdateArmorText();
        if (armor <= 0) PlayBrokeArmorEffect(std::move(callback));
        else if (callback) callback();
        return;
    }
    strength = blow.shows;
    GenerateMinusHPText(blow.amount, true);
    if (callback) callback();
}

// Damage by plain number is subtracted first and judged afterwards: 40 strength against 40 shows
// the loss, reaches zero and then dies. Armour, while there is some, absorbs it all as in the
// other overload.
void Player::ReceiveDamage(int damage, Action callback, EntityType /*enemyType*/) {
    if (armor <= 0) {
        strength = AddClamped(strength, -static_cast<long long>(damage));
        GenerateMinusHPText(damage, true);
        if (strength <= 0) Die();
        if (callback) callback();
        return;
    }
    armor = AddClamped(armor, -static_cast<long long>(damage));
    GenerateMinusHPText(damage, true);
    UpdateArmorText();
    if (armor <= 0) PlayBrokeArmorEffect(std::move(callback));
    else if (callback) callback();
}

void Player::PlayBrokeArmorEffect(Action callback) {
    PlayEffectOnce(brokenArmorEffect.Get(), ActionAnimation::Broken, 0.8f, std::move(callback));
}

void Player::Die() {
    // Keeps a second fatal blow from replaying the death and reporting the loss again.
    if (!IsAlive) return;
    if (auto* s = Sound()) s->PlayMCDie();
    if (auto* t = TimeController::Instance()) t->DoSlowMotion();
    Ref<Player> self(this);
    // Runs when the death animation ends. Time is reset even if the hero has gone, because the
    // slow motion affects the whole scene.
    auto reportLoss = [self] {
        if (auto* t = TimeController::Instance()) t->Reset();
        if (Player* p = self.Get()) p->InvokeOnDie();
    };
    bool hasDeath = false;
    if (auto* a = skeletonAnimator.Get())
        if (auto* sa = a->GetSkeletonAnimation()) hasDeath = sa->FindAnimation(AnimationDefine::GetAnimation(ActionAnimation::Die));
    if (hasDeath) PlayAnim(ActionAnimation::Die, reportLoss, false, 1.f);
    else Tween::DelayedCall(1.f, reportLoss, false);  // a look without a death still reports the loss
    if (auto* label = strengthText.Get()) label->GetNode()->SetActive(false);
    // From here PlayHeroAnim refuses, so jump steps or power-up endings still pending cannot
    // replace the death animation started above.
    IsAlive = false;
}

void Player::OnDestroy() {
    EndPendingMoves();
    // Stopped here because their steps work on the hero's labels and state.
    textScaleTween.Kill();
    increasePowerTween.Kill();
    EventSystemServiceStatic::RemoveListener(this, GameConstant::EventName::OnSetSkin, "Player.OnSetSkin");
}

// --- collectables -----------------------------------------------------------------------------

void Player::OnKill(EntityType type) {
    // Only these four kinds react, with the claim sound. The item's value is banked separately by
    // Attack, whatever its kind.
    switch (type) {
        case EntityType::BONUS_SWORD_3:
        case EntityType::BONUS_SWORD_4: ChangeSword(std::string(ToString(type))); break;
        case EntityType::BONUS_ARMOR_1:
        case EntityType::BONUS_ARMOR_2: ChangeArmor(std::string(ToString(type))); break;
        default: break;
    }
}

void Player::ChangeSword(const std::string&) {
    if (auto* s = Sound()) s->PlayClaimWeapon();
}

void Player::ChangeArmor(const std::string&) {
    if (auto* s = Sound()) s->PlayClaimWeapon();
}

// Anything other than a dragon is ignored, and a later dragon takes the earlier one's place. From
// then on Attack lets it strike first and AddStrength keeps its share up to date.
void Player::AddPet(Entity* entity) {
    if (auto* pet = dynamic_cast<PetDragon*>(entity)) petDragon = pet;
}

void Player::OnKillEnemy(Entity* e) {
    if (auto* control = GetComponent<EffectControl>()) control->RemoveEffect(e);
}

// Stores the choice by its enum name through SkinHelper; the change of look itself is the work of
// OnSetSkin.
void Player::ChangeSkin(int skinIndex) {
    SkinHelper helper;
    helper.SetLastSkin(std::string(Utils::EnumName(static_cast<SkinType>(skinIndex))));
}

void Player::ShowText(const std::string& s) {
    if (Chatbox* box = chatBox.Get()) box->Show(s, false);
}

// Has to follow each change of armour. Zero or less clears the text and hides the badge, so a
// broken armour never shows a negative number.
void Player::UpdateArmorText() {
    if (auto* label = armorText.Get()) {
        label->SetText(armor > 0 ? std::to_string(armor) : "");
        label->GetNode()->SetActive(armor > 0);  // the badge goes with the number
    }
}

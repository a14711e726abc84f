#pragma once
// The hero: jumps between floors, treats each kind of occupant in its own way, banks what a
// visit earned until it is back on its own tower, wears armour, grows through visual levels,
// wears the chosen skin and may carry a pet dragon.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ease.h"
#include "meta/SkinType.h"
#include "world/Entity.h"

class Chatbox;
class MCSkin;
class SkinHelper;
class PetDragon;
class Floor;

struct LevelSkeletonInfo {
    int strength = 0;  // the hero's strength from which this level applies
};

class Player : public Entity {
public:
    Player();
    ~Player() override;

    // --- template values and fields ---------------------------------------------------
    engine::Ref<MCSkin> currentSkin;
    engine::Curve jumpCurve;
    float jumpPower = 1.f;
    engine::Ref<engine::Node> petPosition;
    engine::Ref<SkeletonAnimator> brokenArmorEffect;
    engine::Ref<SkeletonAnimator> levelUpEffect;
    engine::Ref<engine::TextLabel> armorText;
    int armor = 0;
    std::vector<LevelSkeletonInfo> levelSkeletons;
    engine::Ref<Chatbox> chatBox;  // the speech bubble

    // On a floor with a captive the hero lands this far right of the floor's point (local units),
    // beside the captive rather than on it.
    static constexpr float kBesideCaptiveX = 0.5f;

    // --- operations ------------------------------------------------------------------------
    void JumpToFloor(Floor* floor, Action callback);
    void JumpBackToFloor(Floor* floor, Action callback);
    void RunJumpAnim(Action callback);
    // Pays what the hero's last exchange earned, by the scene's own account of it (the win's
    // closing gain, an exchange without a model).
    void AddStrengthAfterJump(Action callback);
    // Pays `gain` as the rules resolved it; the scene's own account is dropped.
    void PayGain(const ExchangePlan::Gain& gain, Action callback);
    void Attack(Entity* enemy, Action callback, bool autoAddStrength) override;
    void AddPet(Entity* entity);
    void OnKill(EntityType type);
    void OnKillEnemy(Entity* e);
    void ChangeSword(const std::string& swordName);
    void ChangeArmor(const std::string& armorName);
    void ChangeSkin(int skinIndex);
    void ShowText(const std::string& s);
    void UpdateArmorText();
    void OnSetSkin(const std::string& skinName);

    // --- entity slots -------------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void BeforeAddStrengthFromKill(Entity* entity, int addStrength, bool autoAddStrength, Action callback) override;
    void DoAttackAnim(Entity* enemy, int enemyStrength, bool autoAddStrength, Action callback) override;
    ActionAnimation GetAttackAnimName() override;
    void AddStrength(long long str) override;
    void OnDestroy() override;
    void ReceiveDamage(int damage, Action callback, EntityType enemyType) override;
    void ReceiveDamage(Entity* attacker, Action callback) override;
    void ReceiveBlow(const ExchangePlan::Blow& blow, Action callback) override;
    void Die() override;
    // The win's cheer: the sword raised high and a hop, then idle again. Only a look.
    void Cheer();

    // Never above the point he stands on or lands on: a text left in the air where a blow
    // found him mid-jump would sit on his badge once he lands.
    engine::Vec3 LossTextPosition() const override;

    bool CheckLevel();
    void LevelUp(int nextLevel);
    void PlayBrokeArmorEffect(Action callback);

    int CurrentLevel() const { return currentLevel; }
    PetDragon* GetPet() const;
    int LastAddArmor() const { return lastAddArmor; }
    std::string CurrentSkinName() const;  // empty before a skin is worn
    bool WearsDefaultSkin() const;

    // Height factor of a jump from `from` to `to`: jumpPower over the distance, at least 2 when
    // jumping down.
    static float JumpPowerFor(float jumpPower, engine::Vec3 from, engine::Vec3 to);
    // Strengths at which the hero's look changes (editor values of the hero template).
    static std::vector<LevelSkeletonInfo> DefaultLevelSkeletons();

private:
    void JumpToPosition(Floor* floor, engine::Node* point, Action callback);
    void BaseAttack(Entity* enemy, Action callback);
    // After a power-up: back to the idle loop, unless a strike has started meanwhile.
    void IdleUnlessAttacking();
    // A dead hero starts no animation that could replace its death's completion.
    bool PlayHeroAnim(ActionAnimation anim, Action callback, bool loop, float speed, float delayCallback = 0.f);

    int lastAddArmor = 0;
    Action onAddStrengthCallback;
    engine::TweenHandle increasePowerTween;
    engine::Ref<PetDragon> petDragon;
    int currentLevel = -1;
    std::unique_ptr<SkinHelper> skinHelper;
    // The skin worn, by type: the registry's records may move, so none is held by pointer.
    std::optional<SkinType> wornSkin;
    std::vector<ActionAnimation> attackAnims{ActionAnimation::Attack_1, ActionAnimation::Attack_2,
                                             ActionAnimation::Attack_3};
};

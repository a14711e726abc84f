#pragma once
// One storey of a tower: its occupants in fight order, where the hero stands, the lock marker
// of high enemy floors, the tap area and the one exchange of combat per visit.

#include <functional>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "world/Entity.h"
#include "world/ExchangePlan.h"

class Tower;

class Floor : public engine::Component {
public:
    // Editor values of the floor templates (one place for both looks).
    struct Layout {
        // Tall enough for a badge row above the heads and a second one above it.
        float floorHeight = 1.65f;
        float floorDistance = 0.12f;
        float enemyDistance = 0.6f;
        // The occupants stand right of centre, leaving the hero room on the left.
        engine::Vec3 playerPosition{-0.35f, -0.48f, 0.f};
        engine::Vec3 playerPositionJumpBack{-0.2f, -0.48f, 0.f};
        engine::Vec3 enemyHolder{0.25f, -0.48f, 0.f};
        float width = 1.9f;
        // Characters are drawn at this scale of their rig.
        float bodyScale = 0.9f;
    };
    // Where the hero stands to fight, left of the first occupant: close enough that nobody
    // has to step forward to strike (attack range 0.7), clear of the occupant's body.
    static constexpr float kFightGap = 0.6f;
    static const Layout& DefaultLayout();

    // --- template references and fields --------------------------------------------
    engine::Ref<engine::Node> playerPosition;
    engine::Ref<engine::Node> playerPositionJumpBack;
    engine::Ref<engine::Node> enemyHolder;
    engine::Ref<Tower> parentTower;
    engine::Ref<Entity> player;
    std::vector<engine::Ref<Entity>> enemies;
    float enemyDistance = 0.62f;
    engine::Ref<engine::Node> lockSprite;
    int lockWhenHigherFloor = 4;
    engine::Ref<engine::Node> focusHighlight;
    engine::Ref<engine::Node> handTutorial;

    // --- operations ---------------------------------------------------------------------
    void AddEnemy(Entity* entity, int index);
    void AddPlayer(Entity* hero, bool withPosition);
    void RemovePlayer() { player = nullptr; }
    engine::Vec3 GetPlayerPosition() const;
    // Moves `playerPosition` to kFightGap left of the first occupant (a presentation choice:
    // the hero stands clear of whom he fights). Called when the hero sets off towards the floor.
    void AimPlayerPosition();
    // The exchange with the first occupant, played as `plan` says; `callback` once it is over.
    void Combat(const ExchangePlan& plan, Action callback);
    // During an exchange: the next planned blow when it goes that way (on the hero, or by him),
    // else none; none at all when the exchange was not resolved by the rules.
    std::optional<ExchangePlan::Blow> TakeBlow(bool onHero);
    // During an exchange: whether the occupant answers the hero's blow.
    bool OccupantAnswers() const { return !plan_.resolved || (!plan_.blows.empty() && plan_.blows.front().onHero); }
    void SetOnCompleteFloorCallback(std::function<void(Floor*)> cb) { onCompleteFloor = std::move(cb); }
    void SetOnMouseUpCallback(std::function<void(Floor*)> cb) { onMouseUp = std::move(cb); }
    bool IsEmpty() const { return enemies.empty(); }
    bool IsLocked() const { return CurrentIndexInTower() >= lockWhenHigherFloor; }
    int CurrentIndexInTower() const;
    int IndexOf(const Entity* entity) const;
    std::vector<Entity*> Enemies() const;  // live occupants in fight order
    Entity* FirstEnemy() const;
    std::vector<Entity*> GetNearEntity(Entity* entity) const;
    void OnAddedToTower();
    void OnRemoveFloor();
    // The captive standing here (a component of the NPC's node).
    void AddNPC(engine::Component* npc);
    bool HasNPC() const;
    void ClearAllEnemy();
    void ShowTutorialHand(bool show);
    void ShowFocus(bool show);
    void ShowTutorialHandWithDuration(float duration);
    bool IsLockShowing() const;

    // The tap handler: reports the tap upward.
    void OnTap();
    // Removes an occupant from the list without its death (a goblin replaced in place).
    void RemoveEnemyFromList(Entity* entity);

    void OnDestroy() override;

private:
    void LayoutEnemies();
    void OnEntityDie(Entity* entity);
    void HeroStrike(engine::Ref<Entity> hero, engine::Ref<Entity> enemy, Action callback);

    std::function<void(Floor*)> onCompleteFloor;
    std::function<void(Floor*)> onMouseUp;
    engine::Ref<engine::Component> npc;
    engine::TweenHandle handTween;
    ExchangePlan plan_;  // the exchange in progress
};

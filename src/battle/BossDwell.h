#pragma once
// The first time a level shows a boss (a boss kind, or any occupant at least five times the
// hero's strength), the opening overview dwells on it: the camera glides to it and holds while
// a caption gives its name and number, then glides back to the play framing. A tap anywhere
// skips it; the caption's veil takes that tap, so no turn starts during the dwell. The levels
// already shown are kept under "ShowedBossLevels" (JSON array of level numbers): it dwells once.
// It waits for the overview's end and for the codex to close.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

class Entity;
class Player;
namespace engine {
class LocalizedText;
class UIText;
}

class BossDwell : public engine::Component {
public:
    engine::Ref<engine::Node> caption;  // interface: veil, title, name, number, the skip hint
    engine::Ref<engine::LocalizedText> nameText;
    engine::Ref<engine::UIText> numberText;

    static constexpr int kStrengthFactor = 5;
    static constexpr float kGlideSeconds = 0.6f;
    static constexpr float kHoldSeconds = 1.6f;
    static constexpr float kReturnSeconds = 0.5f;
    // The zoom that frames one storey and its neighbours around the boss.
    static constexpr float kFocusSize = 3.2f;

    // The occupant a level's overview would dwell on for this hero: the strongest boss kind,
    // else the strongest occupant of at least kStrengthFactor times his strength; null if none.
    static Entity* FindBoss(const Player* hero);
    // The codex phrase key of an occupant's name ("ENEMY_LICH_KING").
    static std::string NameKey(const Entity* occupant);

    void Update() override;
    // The camera is on the boss (gliding there, holding or gliding back).
    bool Dwelling() const { return dwelling; }
    // Ends the dwell now (a tap, or a tool pressing on): the camera is back on the play framing
    // at once. A boss still waiting for its dwell counts as shown.
    void Skip();
    // The boss the dwell is on (tests and tools).
    Entity* Focus() const;

    static BossDwell* Build(engine::Node* canvas);

private:
    void Begin(Entity* boss);
    void Finish(bool instant);
    bool ShownAlready(int level) const;
    void Remember(int level);

    bool dwelling = false;
    int checkedLevel = -1;  // the level (by its hero) this dwell looked at
    engine::Ref<Player> checkedHero;
    engine::Ref<Entity> pending;  // a boss waiting for the overview or the codex
    engine::Ref<Entity> focus;
    engine::TweenHandle holdTween;
};

#pragma once
// Level 1 is the first battle after the tutorial: while the player waits there without a turn
// running, the tutorial's hand and highlight point at a floor the hero can beat, so a new
// player never faces it without a clue (once the codex has introduced the level's enemy).

#include "engine/Component.h"
#include "engine/Object.h"

class Floor;
class PopupEnemyInfo;

class FirstLevelHint : public engine::Component {
public:
    // Idle seconds (real time) before the hint appears.
    float idleSeconds = 3.f;

    void Update() override;
    void OnDisable() override { Hide(); }

    // The floor the hint points at now, if any.
    Floor* Shown() const;
    // The nearest enemy tower's lowest open floor whose first occupant is weaker than the hero.
    static Floor* SuggestedFloor();

private:
    void Hide();
    engine::Ref<Floor> shown;
    engine::Ref<PopupEnemyInfo> codex;
    float idle = 0.f;
};

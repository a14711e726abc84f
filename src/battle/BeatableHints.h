#pragma once
// Marks every enemy's badge with whether the hero can beat it now: a green plate with a tick
// when its strength is below his, a deep red plate with a cross when it is not. The tick and
// the cross differ in shape as well as colour, so the cue reads without colour. The settings
// panel's switch turns the marks off ("HintColours" 0); they are on by default.
//
// Presentation only: it tints plates and places marks after the badges are laid out, and
// follows whatever size and place the badge layout gives the plate.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <vector>

class Entity;
namespace engine {
class SpriteRenderer;
}
class Player;

class BeatableHints : public engine::Component {
public:
    static constexpr engine::Color kBeatablePlate = engine::Color::Hex(0x2E9A45);
    static constexpr engine::Color kStrongerPlate = engine::Color::Hex(0x8E1F2A);
    // The mark's radius, in the badge's own units (a full-size plate is 0.34 tall).
    static constexpr float kMarkRadius = 0.095f;

    enum class Cue { NONE, BEATABLE, NOT_YET };
    // What the marks say about `enemy` for `hero` (NONE for items, pets, spells, the dead).
    static Cue CueFor(const Entity* enemy, const Player* hero);
    // The settings switch ("HintColours", on unless stored 0).
    static bool Enabled();

    void LateUpdate() override;
    // What the badge of `entity` shows now (tests and tools).
    static Cue Shown(const Entity* entity);
    // The mark riding on the badge of `entity`, if it has one (shown or not).
    static const engine::SpriteRenderer* MarkOf(const Entity* entity);

private:
    std::vector<engine::Ref<Entity>> marked;  // the badges marked last frame
};

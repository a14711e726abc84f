#pragma once
// The battle rules without a scene: towers, floors, occupants and the hero as plain values, and
// one call that resolves a whole tap the way the running game does (jump, exchange, jump back,
// floor removal and growth, poison, the enemies' reactions). Used by the level tools and tests.
//
// Timing the model assumes (the game chains these through animations and delayed calls):
//  - a turn is played out completely before the next tap: a bee's sting and a vampire's bite
//    (1 s after they reach the hero), a nine-tail's absorption (1 s after a death), a bone
//    archer's legacy (0.5 s), a werewolf's rising and a hatched pet settling on the hero all land
//    within the turn; a turn that leaves such a step pending asks for a wait before the next tap
//    (`TurnResult::needsWait`, a `w` token in a solution);
//  - poison ticks once per turn on an enemy floor, after the hero's gain and before the reactions;
//  - on the captive's floor the hero lands `Geometry::captiveShift` to the right, which shortens
//    the shots' flights;
//  - the reactions start together; their blows land in time order: shots 0.2 s after the start
//    plus the flight at 9 units per second from the shooter to the hero, the two-headed dragon's
//    second head 0.6 s later, a priest's buff at 0.5 s, a vampire's blood at 0.75 s, its bite and
//    a bee's sting at 1.2 s. A vampire bites with the strength it arrived with; a two-headed
//    dragon's heads and a bee hit with the strength they have when the blow lands.

#include <cstdint>
#include <string>
#include <vector>

#include "level/LevelData.h"

namespace solver {

// The rule family of an occupant kind.
enum class Kind : uint8_t {
    PLAIN, SHIELD, DUAL_SWORD, GOBLIN, WEREWOLF, BONUS, SPELL, PET, SHOOTER, BONE_ARCHER, DUAL_DRAGON,
    VAMPIRE, PRIEST, BOMBER, NINE_TAIL, LICH_KING, BONE, BUTTERFLY, SPIDER, BEE,
};
Kind KindOf(EntityType type);

struct Unit {
    EntityType type = EntityType::NONE;
    Kind kind = Kind::PLAIN;
    int32_t strength = 0;
    int32_t origin = 0;  // worth: what a killer gains
    int32_t shield = 0;
    int32_t blood = 0;  // a vampire's drunk strength
    uint16_t id = 0;    // creation order
    bool alive = true;
    bool sleeping = false;
    bool risen = false;   // a werewolf that has fallen once
    bool dodged = false;  // a butterfly that has flown off once
    // A goblin's replacement, from its extra data.
    bool heirOk = false;
    EntityType heirType = EntityType::NONE;
    int32_t heirStrength = 0;
    float x = 0.f;  // place on its floor from the last layout (not part of the state's identity)
};

struct FloorState {
    std::vector<Unit> units;  // fight order
};

struct TowerState {
    std::vector<FloorState> floors;  // bottom first
    int total = 0;                   // floors built with the level (they count for completion)
    int cleared = 0;
};

struct State {
    int32_t hero = 100;
    int32_t armor = 0;
    bool alive = true;
    bool won = false;
    bool hasPet = false;
    int32_t pet = 0;
    std::vector<uint16_t> stung;     // bees whose poison works on the hero, oldest first
    std::vector<TowerState> towers;  // 0: the hero's first tower, then the enemy towers nearest first
    int mine = 0;                    // the tower the hero belongs to
    int front = 1;                   // the nearest enemy tower still standing
    int captive = -1;                // the floor of tower 0 a captive stands on (it moves up as floors are added), or -1
    uint16_t nextId = 1;

    uint64_t Hash() const;
    std::string Key() const;  // the exact identity of the state, for tests
};

struct Tap {
    bool mine = false;  // a floor of the hero's tower, else of the nearest enemy tower
    int floor = 0;
    std::string Token() const;  // simulate's token: p<i> or e<i>
    bool operator==(const Tap&) const = default;
};

enum class Outcome : uint8_t { PLAYING, WON, LOST, REFUSED };

struct TurnResult {
    Outcome outcome = Outcome::PLAYING;
    bool needsWait = false;  // a delayed step of this turn lands after the turn ends
};

// Where the battle scene puts things, in world units: what a shot's flight time depends on. The
// defaults are the scene's at the time of writing; the tools measure the running game's own
// (app/tools/ModelGeometry) and set them before solving.
struct Geometry {
    float towerDistance = 2.5f;  // from a floor of the hero's tower to the same floor of the next
    float storey = 1.77f;        // from one floor to the next
    float heroX = -0.2f, heroY = 0.12f;      // the hero's landing point on its floor
    float holderX = 0.25f, holderY = 0.12f;  // the occupants' row on an enemy floor
    float enemyDistance = 0.6f;              // between two occupants (1.15 times that for two)
    float launcherX = -0.288f, launcherY = 0.378f;
    float secondHeadX = -0.27f, secondHeadY = 0.558f;
    float shotRaise = 0.4f;  // shots aim this far above the hero
    float shotSpeed = 9.f;   // world units per second
    float captiveShift = 0.5f;  // on the captive's floor the hero lands this much further right
};

// The waiting token a solution inserts after a turn that asks for one.
inline constexpr const char* kWaitToken = "w1.5";

class BattleModel {
public:
    // `captive`: the level has a captive, who stands on the second floor of the hero's tower.
    static State Build(const LevelData& level, bool captive = false);
    static TurnResult Play(State& state, const Tap& tap);
    // Taps worth trying: every floor of the hero's tower with an item, every unlocked floor of
    // the nearest enemy tower (empty ones too: clearing them grows the hero's tower).
    static std::vector<Tap> Moves(const State& state);
    static bool IsOver(const State& s) { return s.won || !s.alive; }
    // Set before any state is built or played (not while other threads play).
    static void SetGeometry(const Geometry& g);
    static constexpr int kLockFloor = 4;
    static constexpr int kSleepFloor = 4;
};

}  // namespace solver

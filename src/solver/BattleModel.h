#pragma once
// The battle rules without a scene: towers, floors, occupants and the hero as plain values, and
// one call that resolves a whole tap the way the running game does (jump, exchange, jump back,
// floor removal and growth, poison, the enemies' reactions). The battle keeps one beside its
// running level (battle/LevelModel); the level tools and tests use it too.
//
// Timing the model assumes (the game chains these through animations and delayed calls; the
// numbers are `Timings`, read from the scene's kinds and rigs):
//  - a turn is played out completely before the next tap: a bee's sting and a vampire's bite
//    (after they reach the hero), a nine-tail's absorption (after a death), a bone archer's
//    legacy, a werewolf's rising and a hatched pet settling on the hero all land within the
//    turn; a turn that leaves such a step pending asks for a wait before the next tap
//    (`TurnResult::needsWait`, a `w` token in a solution);
//  - poison ticks once per turn on an enemy floor, after the hero's gain and before the reactions;
//  - on the captive's floor the hero lands `Geometry::captiveShift` to the right, which shortens
//    the shots' flights;
//  - the reactions start together; their blows land in time order: shots `shotDelay` after the
//    start plus the flight from the shooter to the hero, the two-headed dragon's second head
//    `secondHeadStart` later, a priest's buff, a vampire's blood at home, its bite and a bee's
//    sting. A vampire bites with the strength it arrived with; a two-headed dragon's heads and a
//    bee hit with the strength they have when the blow lands.
//
// `Play` can also write the turn's timeline: every step a player sees, in the order and at the
// time the scene shows it, with the values its badges show afterwards.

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
    int heroFloor = 0;               // the floor of the hero's tower he stands on (not part of the identity)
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
// (battle/ModelMeasures) and set them before solving; the battle sets its running level's.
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

// When the scene's steps take place, in seconds. The defaults are the scene's at the time of
// writing; the battle and the tools read the running game's own (battle/ModelMeasures) and set them. The
// reactions' times decide which blow lands first, so they are whole frames, as the scene plays.
struct Timings {
    // The visit, each from the step before it.
    double jump = 0.6;       // an accepted tap to the landing on the tapped floor
    double strike = 0.6;     // the start of a strike to its blow
    double gain = 0.3;       // a kill to the exchange's end (the gain waits for the landing)
    double count = 0.5;      // a gain counted up on the hero's badge
    double starFall = 0.75;  // a star strike's stars reaching their floors
    double jumpBack = 0.6;   // the exchange's end to the landing at home
    double floorMove = 0.3;  // a cleared floor sliding out, the hero's tower growing
    // After a death or the blow that caused it.
    double absorb = 1.0;     // a nine-tail takes the fallen's worth
    double legacy = 0.5;     // a bone archer's worth reaches the one behind it
    // The reactions, from their start.
    double shotDelay = 0.2;
    double secondHeadStart = 0.6;  // the first head's strike
    double priestBuff = 0.5;
    double vampireBlood = 0.75;    // the vampire drinks, back home
    double visitBlow = 1.2;        // a vampire's bite
    double sting = 1.2;            // a bee's sting
};

// One step of a turn as the player sees it.
enum class Beat : uint8_t {
    JUMP,           // the hero sets off for the tapped floor (tower, floor)
    BLOW,           // actor strikes target by amount; shows: the target's strength after
    DODGE,          // the butterfly flies off the first visit
    DEATH,          // target falls
    RISE,           // a fallen werewolf stands again with shows
    HEIR,           // a goblin's heir takes its place (target: the heir)
    BONE_RAISED,    // the lich king's bone (target) stands where the fallen stood
    BLAST,          // a bomber goes off; amount reaches the hero unless a star set it off
    ITEM_TAKEN,     // an item (target) is taken: amount is its value
    PET_ADOPTED,    // the egg hatches onto the hero
    JUMP_BACK,      // the hero leaves for home (tower, floor)
    FLOOR_REMOVED,  // the cleared floor slides out (tower, floor)
    TOWER_GROWN,    // the hero's tower gains a floor at the bottom (floor: its floors now)
    GAIN_PAID,      // the hero's strength (or armour) becomes shows
    POISON_TICK,    // the strongest sting's poison takes amount
    SHOT_FIRED,     // actor shoots (a shooter, a bone archer, each dragon head)
    SHOT_LANDED,    // actor's shot takes amount
    BLOOD,          // a vampire drinks amount at home
    BITE,           // a vampire's bite takes amount
    STING,          // a bee's sting takes amount (its poison works from now on)
    BUFF,           // a priest (actor) lends amount to target
    LEGACY,         // a fallen bone archer's worth reaches target
    ABSORPTION,     // a nine-tail (target) takes amount
    WON,
    LOST,
};
const char* BeatName(Beat beat);

inline constexpr uint16_t kHeroId = 0;
inline constexpr uint16_t kPetId = 0xFFFF;  // the hero's pet as an actor

struct TurnEvent {
    double time = 0;  // seconds after the accepted tap
    Beat beat = Beat::JUMP;
    uint16_t actor = 0;   // a unit's id; 0 is the hero
    uint16_t target = 0;  // a unit's id; 0 is the hero
    int tower = -1, floor = -1;
    int32_t amount = 0;
    int32_t shows = 0;   // the target's strength afterwards (the hero's, or the pet's, when it is the target)
    int32_t shield = 0;  // the target's shield afterwards
    // On a step that reaches the hero or his pet (target 0 or kPetId):
    int32_t armor = 0;  // the hero's armour afterwards
    int32_t pet = -1;   // the hero's pet afterwards, -1 without one
};

struct Timeline {
    std::vector<TurnEvent> events;  // in time order; steps at one moment in the order they resolve
    double end = 0;                 // the last step's time
};

// The waiting token a solution inserts after a turn that asks for one.
inline constexpr const char* kWaitToken = "w1.5";

class BattleModel {
public:
    // `captive`: the level has a captive, who stands on the second floor of the hero's tower.
    static State Build(const LevelData& level, bool captive = false);
    static TurnResult Play(State& state, const Tap& tap, Timeline* timeline = nullptr);
    // The enemies' reactions alone, from time 0, on the state as it stands (the hero on
    // `heroFloor`): a turn the scene plays by itself (the tutorial's) still has them resolved here.
    static void React(State& state, Timeline* timeline = nullptr);
    // Taps worth trying: every floor of the hero's tower with an item, every unlocked floor of
    // the nearest enemy tower (empty ones too: clearing them grows the hero's tower).
    static std::vector<Tap> Moves(const State& state);
    static void Moves(const State& state, std::vector<Tap>& moves);  // into moves, reusing its storage
    static bool IsOver(const State& s) { return s.won || !s.alive; }
    // Set before any state is built or played (not while other threads play).
    static void SetGeometry(const Geometry& g);
    static void SetTimings(const Timings& t);
    static constexpr int kLockFloor = 4;
    static constexpr int kSleepFloor = 4;
};

}  // namespace solver

#pragma once
// `spiresiege simulate`: plays a level of a sheet headless, tap by tap, as a player would,
// and prints the resulting state as one JSON object.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

struct SimulateOptions {
    std::string sheet;
    int level = 1;
    std::string taps;  // comma-separated tokens; empty: report the level as built
    std::string dataDir;
    // The game's random choices (the hero's attack, a loss text's drift) come from this seed;
    // without one a run plays from kDefaultSeed, so two runs of one order always agree.
    std::optional<uint64_t> seed;
    static constexpr uint64_t kDefaultSeed = 1;
    std::string screenshot;  // when set, the final frame is written there as PNG
    std::string language;    // "English" or "Japanese"; empty: the stored (else default) language
    float turnLimitSeconds = 120.f;  // simulated seconds after which a turn counts as stuck
    bool layout = false;     // adds what the player sees, measured, and what was unreadable ("layout")
    // Where the run begins: "battle" (the level asked for), "tutorial" or "menu" (the game's
    // own start: the start scene, the loading menu, then the tutorial or the battle).
    std::string startScene = "battle";
    // Called after each token has run (flow checks of the popups and the level at every step).
    std::function<void(size_t tokenIndex)> afterToken;

    // Called during each accepted tap's turn (checks of what a player sees at that moment):
    // in flight, kInFlightSeconds after the tap; mid-visit, a moment after the hero has landed
    // on the tapped floor; and at the turn's end. LEVEL_START comes before the first tap on
    // each level, once its overview is over (the codex closed), with the index of that tap.
    enum class Moment { LEVEL_START, IN_FLIGHT, MID_VISIT, TURN_END };
    std::function<void(size_t tokenIndex, Moment moment)> observe;
    static constexpr float kMidVisitSeconds = 0.3f;
    static constexpr float kInFlightSeconds = 0.45f;
    static const char* MomentName(Moment moment);
};

// Text of `simulate --help` beyond the option list: the tokens and every JSON field.
extern const char* const kSimulateHelp;

// Exit codes: 0 when every turn ended, whatever the outcome; 1 when the sheet does not parse
// or the screenshot was not written; 2 for bad arguments; 3 when a turn did not end (the
// JSON then says "stuck" and which tap).
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitStuck = 3;
int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

class Floor;
// Where a player would touch the floor: a point of its tap area that no interface covers
// (screen pixels), or nullopt when none is free.
std::optional<std::pair<float, float>> SimulateTouchPoint(Floor* floor);

// A player's presses between turns: "got it" on the codex; after a win, on through the
// captive's thanks and the skin popup's next-level button, then the next level's overview.
void SimulateProceed();

// The running game's state as simulate reports it (the browser page's state() call): level is
// the current one, taps is empty, outcome is the terminal outcome reached or "playing"; with
// `layout`, the "layout" rectangles in pixels of the 540x960 reference screen.
std::string SimulateLiveState(bool layout);

// A seed is a plain decimal number from 0 to 2^64 - 1: no sign, no trailing text.
std::optional<uint64_t> ParseSeed(const std::string& text);

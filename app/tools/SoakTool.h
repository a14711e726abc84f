#pragma once
// `spiresiege soak`: a long play session in one process. A bot taps the weakest open enemy
// floor, turn after turn, across chained levels (a lost level is skipped as the rewarded skip
// does; past the last level random replay goes on), and every `every` levels one report line
// gives resident memory, live objects, the scene's component count, the registries a leak
// would grow (roots, timers, routines, listeners) and the cost of a frame.
//
// Levels differ in size, so a block's own frame cost follows the levels it happened to play.
// At each report the session also replays one reference level (the probe) from a fixed seed:
// the same work every time, so its frame cost and the objects standing at its start change
// only when the process itself grows.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct SoakOptions {
    std::string sheet;
    int levels = 1000;  // level loads to play
    int every = 100;    // levels per report line
    int maxTaps = 40;   // taps per level before it is skipped
    uint64_t seed = 1;
    bool draw = false;  // also time a software-rendered frame at each report
    // With draw: also draw a frame once every this many levels (0: only at the reports), so
    // the renderer's caches meet what a played session shows them.
    int drawEvery = 0;
    float turnLimitSeconds = 120.f;
    int probeLevel = 10;  // the reference level replayed at each report (0: none)
};

struct SoakSample {
    int levels = 0;  // levels played so far
    long taps = 0;
    double rssMb = 0;
    size_t liveObjects = 0;
    size_t components = 0;
    size_t tweens = 0;
    double updateMsPerFrame = 0;  // processor time of one logic frame, averaged over the block
    double drawMs = 0;            // one software-rendered frame (when drawing)
    double heapMb = 0;            // heap in use (malloc's own count, free blocks excluded)
    // When drawing: open fonts, fonts opened so far (reopened ones included), cached text
    // lines and their pixels.
    size_t fonts = 0, fontOpens = 0, texts = 0;
    double textKb = 0;
    double realTimeFactor = 0;    // simulated seconds per wall second over the block
    // Registries a leak would grow, counted once the probe's level stands (at the report
    // when there is no probe): scene roots, timers, routines, and the listeners of the event
    // bus, the level hooks, the language, input and the fixed step.
    size_t roots = 0, timers = 0, routines = 0, listeners = 0;
    // The probe: what stands once the reference level is built, and the cost of playing it.
    size_t probeObjects = 0, probeComponents = 0;
    double probeMsPerFrame = 0;
    long probeFrames = 0;
};

struct SoakResult {
    std::vector<SoakSample> samples;
    long taps = 0;
    int won = 0, lost = 0, skipped = 0;
    int stuckTurns = 0;
    std::string firstStuck;  // "level N, tap T" of the first turn that did not end
};

// Plays the session; the report lines (JSON) and a summary go to `out`. Exit code 0 when
// every turn ended, 3 when one did not, 2 for a bad sheet or options.
int RunSoak(const SoakOptions& options, std::ostream& out, std::ostream& err, SoakResult* result = nullptr);

// Resident memory of this process in bytes (0 when unknown).
size_t ResidentBytes();
// Bytes malloc has handed out and not had back (its arenas and large blocks).
size_t HeapInUseBytes();

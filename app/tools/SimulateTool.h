#pragma once
// `spiresiege simulate`: plays a level of a sheet headless, tap by tap, as a player would,
// and prints the resulting state as one JSON object.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

struct SimulateOptions {
    std::string sheet;
    int level = 1;
    std::string taps;  // comma-separated tokens; empty: report the level as built
    std::string dataDir;
    std::optional<uint64_t> seed;
    std::string screenshot;  // when set, the final frame is written there as PNG
};

// Text of `simulate --help` beyond the option list: the tokens and every JSON field.
extern const char* const kSimulateHelp;

// Exit code 0 whatever the outcome; 2 for bad arguments, 1 for a sheet that does not parse.
int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

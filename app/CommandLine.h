#pragma once
// Parsing the command line the way a desktop program answers: --help and --version print and
// exit 0; anything else it cannot take (an unknown option, a missing or out-of-range value)
// gives one line on stderr and exit code 2, never CLI11's own codes.

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

constexpr int kExitUsage = 2;

// Empty when the program goes on; otherwise the code to exit with.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {  // --help, --help-all, --version
        return app.exit(done);
    } catch (const CLI::ParseError& e) {
        std::cerr << app.get_name() << ": " << e.what() << " (see " << app.get_name() << " --help)\n";
        return kExitUsage;
    }
    return std::nullopt;
}

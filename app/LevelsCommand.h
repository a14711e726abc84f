#pragma once
// The `levels` subcommand, defined once for the game and for the lean front that runs it
// without loading the game's libraries.

#include <CLI/CLI.hpp>

#include <string>

struct LevelsCommand {
    CLI::App* check = nullptr;
    std::string sheet;
    bool json = false;
};

inline void AddLevelsCommand(CLI::App& app, LevelsCommand& command) {
    auto* levels = app.add_subcommand("levels", "Level-sheet tools for designers");
    levels->require_subcommand(1);
    command.check = levels->add_subcommand("check", "Parse a level sheet and list its levels");
    command.check->add_option("SHEET", command.sheet, "The comma-separated level sheet")->required();
    command.check->add_flag("--json", command.json, "Print the parsed records as JSON");
}

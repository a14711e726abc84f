#pragma once
// The `levels` subcommand, defined once for the game and for the lean front that runs it
// without loading the game's libraries.

#include <CLI/CLI.hpp>

#include <string>

#include "tools/LevelsTool.h"

struct LevelsCommand {
    CLI::App* check = nullptr;
    std::string sheet;
    bool json = false;
    CLI::App* solve = nullptr;
    SolveCommand solveCommand;
    CLI::App* generate = nullptr;
    GenerateCommand generateCommand;
};

inline void AddLevelsCommand(CLI::App& app, LevelsCommand& command) {
    auto* levels = app.add_subcommand("levels", "Level-sheet tools for designers");
    levels->require_subcommand(1);
    command.check = levels->add_subcommand("check", "Parse a level sheet and list its levels");
    command.check->add_option("SHEET", command.sheet, "The comma-separated level sheet")->required();
    command.check->add_flag("--json", command.json, "Print the parsed records as JSON");
    SolveCommand& solve = command.solveCommand;
    command.solve = levels->add_subcommand("solve", "Prove that each level can be won and measure how hard it is");
    command.solve->add_option("SHEET", solve.sheet, "The comma-separated level sheet")->required();
    command.solve->add_option("--level", solve.level, "Only this level (from 1)");
    command.solve->add_flag("--json", solve.json, "Print {\"levels\": [...]} with each level's report");
    command.solve->add_option("--threads", solve.threads, "Threads to use (default: every core)");
    GenerateCommand& generate = command.generateCommand;
    command.generate = levels->add_subcommand("generate", "Draft new levels that are proven winnable and not trivial");
    command.generate->add_option("--sheet", generate.sheet, "The sheet to draft from (default: the shipped one)");
    command.generate->add_option("--count", generate.count, "How many level blocks to write")->required();
    command.generate->add_option("--from", generate.from, "The level whose size, kinds and difficulty to aim at")->required();
    command.generate->add_option("--seed", generate.seed, "Seed of the drafts");
    command.generate->add_option("--threads", generate.threads, "Threads to use (default: every core)");
}

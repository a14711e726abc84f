// spiresiege: the command players and designers type. `--help` and the level-sheet tools run
// here, with nothing but the sheet parser loaded; everything else (the game, simulate, soak,
// levels solve and generate) runs spiresiege-game with the same arguments.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "CommandLine.h"
#include "LevelsCommand.h"
#include "tools/LevelsTool.h"

namespace {

// The game's own --help, captured when it was built.
constexpr const char* kGameHelp =
#include "GameHelp.inc"
    ;

// Beside this program in the build tree; in its libexec folder once installed.
std::filesystem::path GameExecutable() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = ec ? std::filesystem::path(".") : self.parent_path();
    const std::filesystem::path installed = (dir / SS_GAME_FROM_FRONT / "spiresiege-game").lexically_normal();
    if (std::filesystem::exists(installed, ec)) return installed;
    return dir / "spiresiege-game";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << kGameHelp;
        return 0;
    }
    // Proving levels measures the game's own scene: the game runs those, and answers
    // `levels --help` with every levels command.
    const std::string_view second = argc > 2 ? argv[2] : "";
    if (first == "levels" && second == "check") {
        CLI::App app{"Spire Siege: conquer tower after tower", "spiresiege"};
        LevelsCommand levels;
        AddLevelsCommand(app, levels);
        if (auto code = ParseCommandLine(app, argc, argv)) return *code;
        return RunLevelsCheck(levels.sheet, levels.json, std::cout, std::cerr);
    }
    const std::filesystem::path game = GameExecutable();
    ::execv(game.c_str(), argv);
    std::cerr << "spiresiege: cannot start " << game.string() << ": " << std::strerror(errno) << "\n";
    return 1;
}

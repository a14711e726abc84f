// spiresiege: the game and its tools.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "battle/BattleScene.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/platform/SdlPlatform.h"
#include "level/LevelController.h"
#include "presentation/art/KitDemo.h"
#include "tools/LevelsTool.h"
#include "tools/SimulateTool.h"

namespace {

std::string ShippedSheetPath() {
    if (const char* env = std::getenv("SPIRESIEGE_ASSETS"); env && *env)
        return (std::filesystem::path(env) / "levels" / "ExcelLevelDesign.csv").string();
    return (std::filesystem::path(SS_ASSET_DIR) / "levels" / "ExcelLevelDesign.csv").string();
}

// The shipped design sheet becomes the process-wide level list.
bool LoadShippedLevels() {
    std::ifstream in(ShippedSheetPath(), std::ios::binary);
    if (!in) {
        engine::Log::Error("Cannot read the level sheet {}", ShippedSheetPath());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!LevelController::ReplaceLevelDatas(text.str(), nullptr, &error)) {
        engine::Log::Error("The level sheet {} does not parse: {}", ShippedSheetPath(), error);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Spire Siege: conquer tower after tower"};
    std::string dataDir;
    bool headless = false;
    int frames = 0;
    std::string screenshot;
    std::string sceneName = "battle";
    app.add_option("--data-dir", dataDir, "Where settings and saves live");
    app.add_flag("--headless", headless, "Run without a window (dummy video and audio drivers)");
    app.add_option("--frames", frames, "Headless: number of frames to run (default 120)");
    app.add_option("--screenshot", screenshot, "Headless: write the last frame to this PNG file");
    std::string language;
    app.add_option("--language", language, "Play in this language (English or Japanese); remembered like the settings choice")
        ->check(CLI::IsMember({"English", "Japanese"}));
    app.add_option("--scene", sceneName, "Scene to open: battle (the game) or kit (the character gallery)")
        ->check(CLI::IsMember({"battle", "kit"}));

    // --- levels tool: levels check SHEET [--json] ---------------------------------
    auto* levelsCommand = app.add_subcommand("levels", "Level-sheet tools for designers");
    levelsCommand->require_subcommand(1);
    auto* levelsCheck = levelsCommand->add_subcommand("check", "Parse a level sheet and list its levels");
    std::string levelsSheet;
    bool levelsJson = false;
    levelsCheck->add_option("SHEET", levelsSheet, "The comma-separated level sheet")->required();
    levelsCheck->add_flag("--json", levelsJson, "Print the parsed records as JSON");
    // --- end levels tool ------------------------------------------------------------

    // --- simulate: play a level headless, tap by tap ---------------------------------
    SimulateOptions sim;
    std::string simSeed;
    auto* simulate = app.add_subcommand("simulate", "Play a level of a sheet headless and print its state as JSON");
    simulate->add_option("--sheet", sim.sheet, "The comma-separated level sheet")->required();
    simulate->add_option("--level", sim.level, "Level number, from 1")->required();
    simulate->add_option("--taps", sim.taps, "Comma-separated tokens (see below); empty: the level as built");
    simulate->add_option("--data-dir", sim.dataDir, "Preference store to use (default: in memory)");
    simulate->add_option("--seed", simSeed, "Seed of the game's random choices");
    simulate->add_option("--screenshot", sim.screenshot, "Write the final frame to this PNG file");
    simulate->footer(kSimulateHelp);
    // --- end simulate ------------------------------------------------------------------

    CLI11_PARSE(app, argc, argv);
    if (*levelsCheck) return RunLevelsCheck(levelsSheet, levelsJson, std::cout, std::cerr);
    if (*simulate) {
        if (!simSeed.empty()) {
            try {
                sim.seed = std::stoull(simSeed);
            } catch (...) {
                std::cerr << "simulate: --seed must be a non-negative integer\n";
                return 2;
            }
        }
        if (!sim.screenshot.empty()) {
            setenv("SDL_VIDEODRIVER", "dummy", 0);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
        }
        int code = RunSimulate(sim, std::cout, std::cerr);
        engine::Engine::Get().Reset();
        return code;
    }

    if (headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    engine::PreferenceStore::Get().Open(dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(dataDir));
    engine::Localization::Get().LoadStoredLanguage();
    if (!language.empty()) engine::Localization::Get().SetLanguage(language);
    if (!LoadShippedLevels()) return 1;

    auto& eng = engine::Engine::Get();
    eng.SetPlatform(engine::CreatePlatform(headless));
    RegisterBattleScene();
    if (sceneName == "kit") BuildKitDemoScene();
    else BuildBattleScene();
    if (headless || eng.GetPlatform().IsHeadless()) {
        int n = frames > 0 ? frames : 120;
        if (n > 1) eng.RunFrames(n - 1);
        if (!screenshot.empty())
            if (auto* h = dynamic_cast<engine::HeadlessPlatform*>(&eng.GetPlatform())) h->RequestScreenshot(screenshot);
        eng.RunFrames(1);
        if (!screenshot.empty() && !std::filesystem::exists(screenshot)) {
            std::cerr << "spiresiege: the screenshot " << screenshot << " was not written\n";
            eng.Reset();
            return 1;
        }
        eng.Reset();
        return 0;
    }
    eng.RunRealtime();
    eng.Reset();
    return 0;
}

// spiresiege: the game and its tools.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "battle/BattleScene.h"
#include "engine/Assets.h"
#include "engine/DataDirLock.h"
#include "battle/CheatController.h"
#include "battle/SceneFlow.h"
#include "engine/Engine.h"
#include "engine/GameDirs.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/SdlPlatform.h"
#include "foundation/BuildSettings.h"
#include "meta/GameIcon.h"
#include "presentation/AdScreens.h"
#include "presentation/art/KitDemo.h"
#include "services/DeepLink.h"
#include "services/TalvexServices.h"
#include "CommandLine.h"
#include "LevelsCommand.h"
#include "tools/LevelsTool.h"
#include "tools/LevelsToolSolve.h"
#include "tools/ModelGeometry.h"
#include "tools/LinkTool.h"
#include "tools/ServicePreview.h"
#include "tools/PopupGallery.h"
#include "tools/RequiredAssets.h"
#include "tools/ScriptedTaps.h"
#include "tools/ShippedGame.h"
#include "tools/SimulateTool.h"
#include "tools/SoakTool.h"

namespace {

// --tap FRAME:X:Y: taps played through Input at those frames.
bool InstallTaps(const std::vector<std::string>& texts) {
    // Taps are gathered here and installed only after the whole list has parsed, so one bad --tap
    // leaves none of them installed.
    std::vector<ScriptedTaps::Tap> taps;
    for (const auto& t : texts) {
        ScriptedTaps::Tap tap;
        if (!ScriptedTaps::Parse(t, tap)) {
            std::cerr << "spiresiege: --tap takes FRAME:X:Y with X in 0..540 and Y in 0..960, not '" << t << "'\n";
            return false;
        }
        taps.push_back(tap);
    }
    // Without --tap nothing is installed. The move empties `taps`, which is not used again.
    if (!taps.empty()) ScriptedTaps::Install(std::move(taps));
    return true;
}

// The command people type (links are handed to it): beside the game in the build tree, in
// the bin folder once installed.
std::filesystem::path FrontExecutable(const char* argv0) {
    // /proc/self/exe names the running binary whatever the working directory or PATH. Where it
    // cannot be read, the name the program was started with has to do.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return argv0;
    // The game's own folder is tried first, so a build tree finds its own command before the
    // relative path to the bin folder is looked at. `ec` keeps exists() from throwing: a folder
    // that cannot be read counts as not having the command.
    for (const auto& dir : {self.parent_path(), (self.parent_path() / SS_FRONT_FROM_GAME).lexically_normal()})
        if (std::filesystem::path front = dir / "spiresiege"; std::filesystem::exists(front, ec)) return front;
    // Neither folder has the command, so the link is handed to the game binary itself, which takes
    // the same link arguments.
    return self;
}

// Passes `written` through, so callers can turn it into an exit code while the failure is told in
// one place.
bool ReportScreenshot(const std::string& path, bool written) {
    if (!written) std::cerr << "spiresiege: the screenshot " << path << " could not be written\n";
    return written;
}

// N frames, the last one drawn into `screenshot` when one is asked for.
int RunHeadless(int frames, const std::string& screenshot) {
    // The run is split so that the request reaches the platform just before the last frame: with
    // 120 frames, 119 run, the screenshot is requested, then one more runs. Asking after the last
    // frame would leave no frame to save.
    auto& eng = engine::Engine::Get();
    if (frames > 1) eng.RunFrames(frames - 1);
    // Null when the engine runs on another kind of platform. No screenshot can be requested then,
    // and the run ends with 1 if one was asked for.
    auto* platform = dynamic_cast<engine::HeadlessPlatform*>(&eng.GetPlatform());
    if (!screenshot.empty() && platform) platform->RequestScreenshot(screenshot);
    eng.RunFrames(1);
    if (screenshot.empty()) return 0;
    // Only this run's write counts: a file left by an earlier run proves nothing.
    return ReportScreenshot(screenshot, platform && platform->LastScreenshotOk()) ? 0 : 1;
}

// Real time until the window closes, or for `frames` frames when given (the last one saved
// into `screenshot` when one is asked for).
int RunWindow(int frames, const std::string& screenshot) {
    auto& eng = engine::Engine::Get();
    auto* window = dynamic_cast<engine::SdlPlatform*>(&eng.GetPlatform());
    // A screenshot needs a last frame, and a run until the window closes has no frame known to be
    // the last. Without --frames it is therefore taken at frame 120.
    if (frames <= 0 && !screenshot.empty()) frames = 120;
    if (frames <= 0) {
        eng.RunRealtime();
        return 0;
    }
    // As in RunHeadless, one frame is held back for the screenshot. With a single frame this call
    // is skipped and the one below does all the work.
    if (frames > 1) eng.RunRealtime(frames - 1);
    if (!screenshot.empty() && window) window->RequestScreenshot(screenshot);
    eng.RunRealtime(1);
    if (screenshot.empty()) return 0;
    return ReportScreenshot(screenshot, window && window->LastScreenshotOk()) ? 0 : 1;
}

// The build settings, then the persistent services hub (it outlives every scene).
void StartServices(const std::filesystem::path& dataDir) {
    // The settings are loaded before the ad screens and the hub are set up, so that they are in
    // place for both.
    BuildSettings::Load(dataDir);
    AdScreens::Install();
    TalvexServices::Create();
}

// Workers of the services end before the process does.
void StopServices() {
    StopLinkServices();
    engine::HttpClient::Get().Shutdown();
}

// A --language value: a catalogue the game has.
std::string InstalledLanguage(const std::string& value) {
    // CLI11 takes the returned text as the verdict: empty accepts the value, anything else is the
    // error shown. ParseCommandLine turns that into one line on stderr and exit code 2.
    if (engine::Localization::Get().FindLanguage(value)) return {};
    std::string known;
    // The separator is left out before the first name, giving "English, Japanese".
    for (const auto& l : engine::Localization::Get().Languages()) known += (known.empty() ? "" : ", ") + l.name;
    return "no catalogue for \"" + value + "\" (installed: " + known + ")";
}

// --data-dir, else $SPIRESIEGE_DATA_DIR: everything in that one folder. Else the desktop's
// folders (engine/GameDirs.h), the runtime one private to the player.
engine::GameDirs ChooseGameDirs(const std::string& dataDir) {
    // An empty variable counts as unset here, so the desktop's folders are chosen. --data-dir wins
    // over the variable when both are given.
    const char* env = std::getenv("SPIRESIEGE_DATA_DIR");
    engine::GameDirs dirs = !dataDir.empty() ? engine::GameDirs::InOne(dataDir)
                            : env && *env    ? engine::GameDirs::InOne(env)
                                             : engine::GameDirs::ForDesktop(std::getenv);
    // Errors are not reported at this point. A folder that already exists is no error, and the
    // runtime folder is put to the test when LockDataDirectory takes its lock.
    std::error_code ec;
    for (const auto& dir : {dirs.config, dirs.cache, dirs.state}) std::filesystem::create_directories(dir, ec);
    // create_directories returns true only when it made the folder, so an existing one keeps its
    // permissions. A new runtime folder is cut down to read, write and enter for its owner, unless
    // it is also the state folder, whose permissions are left alone.
    if (std::filesystem::create_directories(dirs.runtime, ec) && dirs.runtime != dirs.state)
        std::filesystem::permissions(dirs.runtime, std::filesystem::perms::owner_all, ec);
    return dirs;
}

// An older version kept everything in $XDG_DATA_HOME/spire-siege: its files move once to
// their folders (a file already in its new place is left where it was, never overwritten).
void MoveOldDataFolder(const engine::GameDirs& dirs) {
    // On most starts there is nothing to move: a folder that is missing, or cannot be looked at,
    // ends the function here without a message.
    const std::filesystem::path old = engine::GameDirs::LegacyDir(std::getenv);
    std::error_code ec;
    if (!std::filesystem::is_directory(old, ec)) return;
    // An older copy still playing there would go on writing its files: move them another time.
    engine::DataDirLock::Result oldLock = engine::DataDirLock::Acquire(old);
    // Nothing has been moved yet, so returning here leaves the old folder whole for a later start.
    // Otherwise `oldLock` stays in scope until the function ends, and so covers the move below.
    if (oldLock.status == engine::DataDirLock::Status::InUse) {
        engine::Log::Warning("{}; its files move to the desktop's folders on a start after it ends", oldLock.message);
        return;
    }
    // The outcome comes back as three lists: moved, kept because the new folder already has that
    // file, and failed. The last two hold names relative to `old`, which is why they are joined to
    // it for the log.
    const engine::GameDirs::Moved moved = engine::GameDirs::MoveLegacyFiles(old, dirs);
    if (!moved.moved.empty())
        engine::Log::Info("Moved {} files from {} to the desktop's folders (settings in {})", moved.moved.size(),
                          old.string(), dirs.config.string());
    for (const auto& name : moved.kept)
        engine::Log::Warning("Left {} where it is: the game now uses the one in its new folder", (old / name).string());
    for (const auto& name : moved.failed)
        engine::Log::Warning("Could not move {} to its new folder; it stays where it is", (old / name).string());
}

// Takes the data directory for this run. A second copy on the same directory stops here with
// one message (exit 1) instead of writing its progress over the first one's, and so does a copy
// that cannot take the lock at all (the message says how to fix it). Anything that must
// happen before a copy gives up (handing work to the running copy) goes before this call.
bool LockDataDirectory(const std::filesystem::path& dir, std::unique_ptr<engine::DataDirLock>& held) {
    // On success the lock passes to `held`, which belongs to the caller and decides how long the
    // directory stays taken. On both failures `held` is left as it was.
    engine::DataDirLock::Result r = engine::DataDirLock::Acquire(dir);
    switch (r.status) {
        case engine::DataDirLock::Status::Locked: held = std::move(r.lock); return true;
        case engine::DataDirLock::Status::InUse:
            std::cerr << "spiresiege: " << r.message
                      << ".\nClose that copy first, or start this one on another data directory with --data-dir DIR.\n";
            return false;
        // Leaves the switch for the message below, which also covers a status not listed here:
        // without a lock the function cannot return true.
        case engine::DataDirLock::Status::Unlockable: break;
    }
    // Without the lock a second copy could write its progress over this one's: never play so.
    std::cerr << "spiresiege: " << r.message << ".\nThe game does not start without it: " << r.fix
              << ", or start on another data directory with --data-dir DIR.\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the rest of the start-up so that a signal arriving during it is noted too; the
    // end of main reads it back through QuitSignal.
    engine::InstallQuitSignals();
    CLI::App app{"Spire Siege: conquer tower after tower", "spiresiege"};
    app.set_version_flag("--version", std::string("spiresiege ") + SS_VERSION);
    // CLI11 keeps references to the variables bound below and fills them while parsing. They, and
    // the option structs further down, must therefore live in main until ParseCommandLine has
    // returned.
    std::string dataDir;
    bool headless = false;
    int frames = 0;
    std::string screenshot;
    std::string sceneName = "start";
    // -1 stands for "not given". The check on --level refuses 0 and below, so after parsing a
    // value above 0 means the player named a level.
    int startLevel = -1;
    app.add_option("--data-dir", dataDir, "Keep settings, saves, logs and caches together in this folder");
    app.add_flag("--headless", headless, "Run without a window (dummy video and audio drivers)");
    // The range starts at 1, so a `frames` of 0 after parsing can only mean that the option was
    // left out. RunWindow and the headless default rely on that.
    app.add_option("--frames", frames, "Number of frames to run, then quit (headless default 120)")
        ->check(CLI::Range(1, 100000000));
    app.add_option("--screenshot", screenshot, "Headless: write the last frame to this PNG file");
    std::string language;
    app.add_option("--language", language,
                   "Play in this language (English, Japanese, or another installed catalogue by name or code); "
                   "remembered like the settings choice")
        ->check(InstalledLanguage);
    // The option and the bare argument have a variable each and are joined after parsing, where
    // --link wins if both are given.
    std::string link, linkArgument;
    // Only the game's own links are taken from the command line (any page can start the handler).
    const CLI::Validator gameLink(
        [](const std::string& text) {
            return DeepLink::IsGameLink(text) ? std::string() : std::string("only spiresiege: links are taken");
        },
        "SPIRESIEGE-LINK");
    app.add_option("--link", link, "Open a spiresiege: link (handed to the copy already running, if any)")
        ->check(gameLink);
    app.add_option("LINK", linkArgument, "The same as --link LINK (how the desktop passes a link)")->check(gameLink);
    std::string preview;
    app.add_option("--show", preview, "Play one service screen over the battle: rewarded, app-open or rating")
        ->check(CLI::IsMember({"rewarded", "app-open", "rating"}));
    // The returned pointer is kept because, after parsing, `*installLinks` tells whether this
    // subcommand was on the command line. The other subcommands are tested the same way.
    auto* installLinks = app.add_subcommand("install-link-handler", "Make spiresiege: links open this game");
    int iconSize = 0;
    std::string iconFile;
    auto* renderIcon = app.add_subcommand("render-icon", "Draw the game's icon into a PNG file");
    renderIcon->add_option("SIZE", iconSize, "Width and height in pixels")
        ->required()
        ->check(CLI::Range(GameIcon::kMinSize, GameIcon::kMaxSize));
    renderIcon->add_option("OUT", iconFile, "The PNG file to write")->required();
    bool iconFullBleed = false;
    renderIcon->add_flag("--full-bleed", iconFullBleed,
                         "Sky to every edge and the picture in the middle, for home screens that cut icons to their "
                         "own shape (a web app's maskable icon)");
    std::string popupName;
    app.add_option("--popup", popupName, "Battle: open this popup 1.5 s after start, to look at it (with --frames 150 or more)")
        ->check(CLI::IsMember(PopupGalleryNames()));
    app.add_option("--scene", sceneName,
                   "Scene to open: start (the game from its start scene), battle (straight into the battle) or kit "
                   "(the character gallery)")
        ->check(CLI::IsMember({"start", "battle", "kit"}));
    app.add_option("--level", startLevel, "Open the battle directly at this level (from 1)")->check(CLI::PositiveNumber);
    // A vector lets the option be repeated. The texts are not checked while parsing; InstallTaps
    // does that later, once the platform and services are up.
    std::vector<std::string> tapTexts;
    app.add_option("--tap", tapTexts, "Tap the screen at FRAME:X:Y (540x960 pixels); repeatable, for screenshots");
    std::string designSheet;
    app.add_option("--design-sheet", designSheet,
                   "Design mode on a local sheet: reloads read this file, and every save of it reloads the level")
        ->check(CLI::ExistingFile);

    // --- levels tool: levels check SHEET [--json] ---------------------------------
    LevelsCommand levels;
    // Must come first: it creates the `levels` subcommand that get_subcommand looks up below, and
    // CLI11 throws when the name is unknown.
    AddLevelsCommand(app, levels);
    LevelsProofCommands proofs;
    AddLevelsProofCommands(*app.get_subcommand("levels"), proofs);
    // --- end levels tool ------------------------------------------------------------

    // --- simulate: play a level headless, tap by tap ---------------------------------
    SimulateOptions sim;
    // Kept as text so that ParseSeed judges the full unsigned 64-bit range, and so that an empty
    // string can mean "keep the default seed".
    std::string simSeed;
    auto* simulate = app.add_subcommand("simulate", "Play a level of a sheet headless and print its state as JSON");
    // Required here binds only runs of `simulate`; a plain start of the game is not asked for a
    // sheet or a level.
    simulate->add_option("--sheet", sim.sheet, "The comma-separated level sheet")->required();
    simulate->add_option("--level", sim.level, "Level number, from 1")->required();
    simulate->add_option("--taps", sim.taps, "Comma-separated tokens (see below); empty: the level as built");
    // A separate option from the game's own --data-dir: it fills sim.dataDir, and the folder
    // choice and lock of a normal start are not involved.
    simulate->add_option("--data-dir", sim.dataDir, "Preference store to use (default: in memory)");
    simulate->add_option("--seed", simSeed,
                         "Seed of the game's random choices (" + std::to_string(SimulateOptions::kDefaultSeed) + ")");
    simulate->add_option("--screenshot", sim.screenshot, "Write the final frame to this PNG file");
    simulate->add_option("--language", sim.language, "Show the texts in this language (English or Japanese)");
    simulate->add_option("--turn-limit", sim.turnLimitSeconds, "Simulated seconds after which a turn is stuck (120)")
        ->check(CLI::Range(0.1f, 3600.f));
    simulate->add_flag("--layout", sim.layout, "Add the on-screen rectangles of the final frame (\"layout\")");
    simulate->add_option("--start-scene", sim.startScene, "Where the run begins: menu, tutorial or battle (default)")
        ->check(CLI::IsMember({"menu", "tutorial", "battle"}));
    simulate->footer(kSimulateHelp);
    // --- end simulate ------------------------------------------------------------------

    // --- soak: a long session played by a bot, reported every N levels -------------------
    SoakOptions soak;
    auto* soakCommand = app.add_subcommand("soak", "Play many chained levels in one process and report memory and frame cost");
    soakCommand->add_option("--sheet", soak.sheet, "The comma-separated level sheet")->required();
    soakCommand->add_option("--levels", soak.levels, "Levels to play (1000)")->check(CLI::Range(1, 1000000));
    soakCommand->add_option("--every", soak.every, "Levels per report line (100)")->check(CLI::Range(1, 1000000));
    soakCommand->add_option("--max-taps", soak.maxTaps, "Taps per level before it is skipped (40)")
        ->check(CLI::Range(1, 10000));
    soakCommand->add_flag("--draw", soak.draw, "Also time one software-drawn frame at each report");
    soakCommand->add_option("--draw-every", soak.drawEvery, "With --draw: also draw a frame every N levels")
        ->check(CLI::Range(1, 1000000));
    std::string soakSeed;
    soakCommand->add_option("--seed", soakSeed, "Seed of the game's random choices (1)");
    // --- end soak ----------------------------------------------------------------------------

    if (auto code = ParseCommandLine(app, argc, argv)) return *code;
    // The subcommands are answered from here down to `simulate`, each with its own return, before
    // main chooses, locks or moves a data folder. They can therefore run while a copy of the game
    // is open.
    if (*renderIcon) {
        std::string error;
        // WritePng returns true once the file is written; otherwise it leaves the reason in
        // `error`.
        if (GameIcon::WritePng(iconSize, iconFile, error, iconFullBleed ? GameIcon::Form::FullBleed : GameIcon::Form::Tile))
            return 0;
        std::cerr << "spiresiege: the icon " << iconFile << " could not be written: " << error << "\n";
        return 1;
    }
    if (*installLinks) return InstallLinkHandler(FrontExecutable(argv[0]), std::cout, std::cerr);
    if (*soakCommand) {
        // An empty text keeps the seed SoakOptions starts with. The test on `seed` asks whether a
        // number was read, not whether it is zero, so --seed 0 is accepted.
        if (!soakSeed.empty()) {
            auto seed = ParseSeed(soakSeed);
            if (!seed) {
                std::cerr << "soak: --seed must be a whole number from 0 to 18446744073709551615\n";
                return kExitBadArguments;
            }
            soak.seed = *seed;
        }
        // Set before SDL starts, since it reads these variables when it picks its drivers. The
        // final 0 keeps a value already in the environment, so a driver chosen by the caller wins.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return RunSoak(soak, std::cout, std::cerr);
    }
    if (*levels.check) return RunLevelsCheck(levels.sheet, levels.json, std::cout, std::cerr);
    if (*proofs.solve) {
        // The solver gets its geometry, timings and captive levels from the game just before it
        // runs, so its answer follows the game as built. Curve, tune and generate below are filled
        // the same way; a new proof command needs all three as well.
        proofs.solveCommand.geometry = MeasureGameGeometry();
        proofs.solveCommand.timings = MeasureGameTimings();
        proofs.solveCommand.captiveLevels = CaptiveLevels();
        return RunLevelsSolve(proofs.solveCommand, std::cout, std::cerr);
    }
    if (*proofs.curve) {
        proofs.curveCommand.geometry = MeasureGameGeometry();
        proofs.curveCommand.timings = MeasureGameTimings();
        proofs.curveCommand.captiveLevels = CaptiveLevels();
        return RunLevelsCurve(proofs.curveCommand, std::cout, std::cerr);
    }
    if (*proofs.tune) {
        proofs.tuneCommand.geometry = MeasureGameGeometry();
        proofs.tuneCommand.timings = MeasureGameTimings();
        proofs.tuneCommand.captiveLevels = CaptiveLevels();
        return RunLevelsTune(proofs.tuneCommand, std::cout, std::cerr);
    }
    if (*proofs.generate) {
        // Only generate may go without a sheet; it then works from the one shipped with the game.
        if (proofs.generateCommand.sheet.empty()) proofs.generateCommand.sheet = ShippedSheetPath();
        proofs.generateCommand.geometry = MeasureGameGeometry();
        proofs.generateCommand.timings = MeasureGameTimings();
        proofs.generateCommand.captiveLevels = CaptiveLevels();
        return RunLevelsGenerate(proofs.generateCommand, std::cout, std::cerr);
    }
    if (*simulate) {
        if (!simSeed.empty()) {
            // The result is stored directly and tested afterwards: a text that is no valid number
            // leaves sim.seed empty, while 0 is a seed like any other.
            sim.seed = ParseSeed(simSeed);
            if (!sim.seed) {
                std::cerr << "simulate: --seed must be a whole number from 0 to 18446744073709551615, not \""
                          << simSeed << "\"\n";
                return kExitBadArguments;
            }
        }
        // The dummy drivers are chosen only when a picture is wanted, and again give way to values
        // already set.
        if (!sim.screenshot.empty()) {
            setenv("SDL_VIDEODRIVER", "dummy", 0);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
        }
        BuildSettings::Load(sim.dataDir);  // the ad providers' settings, as the game reads them
        // The code is held back so that the engine is reset after a failed run as well as a good
        // one.
        int code = RunSimulate(sim, std::cout, std::cerr);
        engine::Engine::Get().Reset();
        return code;
    }

    // From here on `link` is the one to use, whichever way it was passed; it stays empty when
    // there was none.
    if (link.empty()) link = linkArgument;
    // Has to precede CreatePlatform below.
    if (headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    const engine::GameDirs dirs = ChooseGameDirs(dataDir);
    // Comes before the lock because a running copy would hold it, and this start would end with an
    // error instead of delivering its link. When no copy takes the link, the start goes on and
    // StartLinkServices receives it.
    if (!link.empty() && HandLinkToRunningGame(dirs.runtime, link)) return 0;
    // Declared in main's own scope so that the directory stays taken through the whole run,
    // including the shutdown at the end.
    std::unique_ptr<engine::DataDirLock> dataLock;
    if (!LockDataDirectory(dirs.runtime, dataLock)) return 1;
    // Runs under the lock, so two starting copies cannot move the same files at once, and before
    // the preference store opens, so settings that were just moved are read in this very run.
    if (dataDir.empty() && !std::getenv("SPIRESIEGE_DATA_DIR")) MoveOldDataFolder(dirs);
    engine::GameDirs::Use(dirs);
    const engine::AssetRoot assets = engine::ResolveAssetRoot();
    engine::Log::Info("Assets from {} ({})", assets.path.string(), assets.Describe());
    // The order matters: the stored language is read from the open store, and --language comes
    // after it so that the command line wins over the earlier choice.
    engine::PreferenceStore::Get().Open(dirs.config);
    engine::Localization::Get().LoadStoredLanguage();
    if (!language.empty()) engine::Localization::Get().SetLanguage(language);
    // Checked before a window opens, so an incomplete installation ends with a line on stderr and
    // exit code 1 rather than partway into a scene.
    if (auto missing = MissingRequiredAsset(true)) {
        std::cerr << "spiresiege: " << *missing << "\n";
        return 1;
    }
    if (!LoadShippedLevels()) return 1;

    auto& eng = engine::Engine::Get();
    // Held in a local first, because it may be null and because the icon is set before the engine
    // takes it over.
    std::unique_ptr<engine::Platform> platform = engine::CreatePlatform(headless);
    if (!platform) {
        std::cerr << "spiresiege: no window can be opened: " << engine::SdlPlatform::LastError()
                  << ".\nStart it on a desktop (DISPLAY or WAYLAND_DISPLAY set), or play without a window with --headless.\n";
        return 1;
    }
    // The cast gives null for a platform without a window, which needs no icon. If the icon cannot
    // be drawn, the game starts without one. The surface belongs to this block, which frees it
    // once SetIcon is done.
    if (auto* window = dynamic_cast<engine::SdlPlatform*>(platform.get())) {
        if (SDL_Surface* icon = GameIcon::Render(64)) {
            window->SetIcon(icon);
            SDL_FreeSurface(icon);
        }
    }
    // `platform` is empty after the move; later code reaches it through eng.GetPlatform().
    eng.SetPlatform(std::move(platform));
    StartServices(dirs.config);
    StartLinkServices(dirs.runtime, link);
    // Without --design-sheet this is an empty path.
    CheatController::commandLineSheet = designSheet;
    // The same exit code as kExitUsage, since a malformed tap is a mistake on the command line
    // too.
    if (!InstallTaps(tapTexts)) return 2;
    // Must come before LoadScene below, which finds the start scene by its registered name.
    RegisterShippedScenes();
    // A popup or service screen to look at, or a level, is shown on the battle itself.
    if (sceneName == "start" && (!popupName.empty() || !preview.empty() || startLevel > 0)) sceneName = "battle";
    // `--level 5` alone arrives here as "battle" and opens level 5. With `--scene kit --level 5`
    // the gallery stays and the level goes unused, because only "start" is turned into "battle"
    // above.
    if (sceneName == "kit") BuildKitDemoScene();
    else if (sceneName == "battle") {
        BattleSceneOptions battle;
        battle.startLevel = startLevel;
        BuildBattleScene(battle);
    }
    else engine::SceneManager::LoadScene("StartScene");
    if (!preview.empty()) ScheduleServicePreview(preview);
    // Popups belong to the battle, so one asked for together with `--scene kit` is dropped without
    // a message.
    if (!popupName.empty() && sceneName == "battle") ScheduleGalleryPopup(popupName);
    // Without a window nothing closes the run, so a headless one gets 120 frames by default; a
    // window gets 0, which means until it is closed. The platform is asked as well, in case it is
    // headless without the flag.
    int code = headless || eng.GetPlatform().IsHeadless() ? RunHeadless(frames > 0 ? frames : 120, screenshot)
                                                           : RunWindow(frames, screenshot);
    // The engine goes first and the services' workers after it, both before the exit code is
    // settled. SIGTERM, number 15, then ends the process with 143 and SIGINT, number 2, with 130.
    eng.Reset();
    StopServices();
    // Ended by SIGTERM or SIGINT: shut down as usual, then report it the shell's way.
    if (int signal = engine::QuitSignal()) return 128 + signal;
    // No signal came: 0, or 1 when a requested screenshot was not written.
    return code;
}

#pragma once
// Where the game's files live on a desktop:
//   config  (XDG_CONFIG_HOME, ~/.config)       prefs.json (progress, choices, window), settings.json
//   cache   (XDG_CACHE_HOME, ~/.cache)         remote-config.json
//   state   (XDG_STATE_HOME, ~/.local/state)   analytics logs and upload queues
//   runtime (XDG_RUNTIME_DIR)                  the data lock and the link socket; the state
//                                              folder when the session has no runtime folder
// each under "spire-siege". `--data-dir DIR` (or SPIRESIEGE_DATA_DIR) keeps all four in DIR, as
// one folder did before. Files an older version left in its one folder
// ($XDG_DATA_HOME/spire-siege) are moved to their places once, at start.
//
//   GameDirs dirs = GameDirs::ForDesktop(std::getenv);
//   GameDirs::MoveLegacyFiles(GameDirs::LegacyDir(std::getenv), dirs);
//   GameDirs::Use(dirs);                 // the services then read GameDirs::Current()

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct GameDirs {
    std::filesystem::path config, cache, state, runtime;

    using Env = std::function<const char*(const char*)>;
    static constexpr const char* kFolder = "spire-siege";

    // All four in one folder.
    static GameDirs InOne(const std::filesystem::path& dir);
    // The XDG folders (their defaults under HOME when unset or not absolute).
    static GameDirs ForDesktop(const Env& env);
    // The one folder of earlier versions: $XDG_DATA_HOME/spire-siege, else ~/.local/share/spire-siege.
    static std::filesystem::path LegacyDir(const Env& env);

    struct Moved {
        std::vector<std::string> moved;  // file names now in their new folder
        std::vector<std::string> kept;   // left where they were (the new place already has one)
        std::vector<std::string> failed; // could not be moved (stay where they were)
    };
    // Moves the game's files from `legacy` to their folders in `to`: a rename, or a copy that is
    // synced before the original goes. A file whose new place is taken is left alone, so
    // nothing is ever overwritten or lost. Other files in `legacy` are not touched.
    static Moved MoveLegacyFiles(const std::filesystem::path& legacy, const GameDirs& to);

    // The folders this run uses; until Use is called, each is the preference store's folder
    // (tests and tools that open a store somewhere keep everything there).
    static void Use(GameDirs dirs);
    static GameDirs Current();

    bool operator==(const GameDirs&) const = default;
};

}  // namespace engine

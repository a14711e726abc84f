// Where the game's files live on a desktop, and the one-time move out of the old single folder:
// nothing overwritten, nothing lost, nothing of anyone else's touched.
#include "engine/GameDirs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using engine::GameDirs;

namespace {

// Stands in for getenv: null for a variable that is not set, which differs from one set to an
// empty string. The map is moved into the returned function, and the pointers it hands out point
// into that map, so they last no longer than the function does.
GameDirs::Env EnvOf(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

TEST(GameDirs, TheDesktopsFoldersWithTheirDefaults) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        // The folders are listed as config, cache, state, runtime. Without a usable
        // XDG_RUNTIME_DIR the runtime folder is the state folder, which is why the first and third
        // rows name the same path twice.
        GameDirs expected;
    } cases[] = {
        {"nothing set but HOME",
         {{"HOME", "/home/p"}},
         {"/home/p/.config/spire-siege", "/home/p/.cache/spire-siege", "/home/p/.local/state/spire-siege",
          "/home/p/.local/state/spire-siege"}},
        {"every variable set",
         {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_CACHE_HOME", "/k"}, {"XDG_STATE_HOME", "/s"},
          {"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {"/c/spire-siege", "/k/spire-siege", "/s/spire-siege", "/run/user/1000/spire-siege"}},
        {"relative or empty values are ignored, as the XDG rules say",
         {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "rel"}, {"XDG_CACHE_HOME", ""}, {"XDG_RUNTIME_DIR", "tmp"}},
         {"/home/p/.config/spire-siege", "/home/p/.cache/spire-siege", "/home/p/.local/state/spire-siege",
          "/home/p/.local/state/spire-siege"}},
    };
    for (const auto& c : cases) EXPECT_EQ(GameDirs::ForDesktop(EnvOf(c.env)), c.expected) << c.what;
    // The old single folder lay under the data home, so it follows XDG_DATA_HOME and otherwise
    // HOME's .local/share, a place none of the new folders uses by default.
    EXPECT_EQ(GameDirs::LegacyDir(EnvOf({{"HOME", "/home/p"}})), fs::path("/home/p/.local/share/spire-siege"));
    EXPECT_EQ(GameDirs::LegacyDir(EnvOf({{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}})), fs::path("/d/spire-siege"));
}

class LegacyMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("ss-gamedirs-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left, since a stray
        // file in a new folder would count as already moved.
        fs::remove_all(root);
        legacy = root / "old";
        // These four are just named here, not created. The cache and state folders do not exist
        // when the move starts, so the move has to make them itself.
        dirs = {root / "config", root / "cache", root / "state", root / "run"};
        fs::create_directories(legacy);
    }
    void TearDown() override { fs::remove_all(root); }
    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // A missing file reads as empty text, so comparing with non-empty text also proves that the
    // file is there.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path root, legacy;
    GameDirs dirs;
};

TEST_F(LegacyMoveTest, EachFileGoesToItsFolderOnceAndNothingIsOverwritten) {
    // Besides the plain names there are a set-aside copy with a time suffix, a rotated log and a
    // per-service queue. These belong to the game too and must go to the same folder as their kin.
    const std::map<std::string, fs::path> ours = {
        {"prefs.json", dirs.config},          {"prefs.json.corrupt-1700000000", dirs.config},
        {"remote-config.json", dirs.cache},   {"analytics.jsonl", dirs.state},
        {"analytics.jsonl.1", dirs.state},    {"analytics-queue-product.jsonl", dirs.state},
    };
    for (const auto& [name, dir] : ours) Write(legacy / name, "old " + name);
    Write(legacy / "settings.json", "old settings");
    Write(dirs.config / "settings.json", "new settings");  // already in its new place
    Write(legacy / "spiresiege.lock", "");                // made afresh in the runtime folder
    Write(legacy / "notes.txt", "the player's own");

    GameDirs::Moved moved = GameDirs::MoveLegacyFiles(legacy, dirs);
    // Nine files lie in the old folder: six move, settings.json is kept because its new place is
    // taken, and the lock and the player's notes are left without being reported.
    EXPECT_EQ(moved.moved.size(), ours.size());
    EXPECT_EQ(moved.kept, std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(moved.failed.empty());
    for (const auto& [name, dir] : ours) {
        // The text has to arrive unchanged and the old file has to be gone. A copy left behind
        // would be found again at the next start and reported as kept.
        EXPECT_EQ(Read(dir / name), "old " + name) << name;
        EXPECT_FALSE(fs::exists(legacy / name)) << name;
    }
    EXPECT_EQ(Read(dirs.config / "settings.json"), "new settings");
    EXPECT_EQ(Read(legacy / "settings.json"), "old settings");
    EXPECT_TRUE(fs::exists(legacy / "spiresiege.lock"));
    EXPECT_FALSE(fs::exists(dirs.runtime / "spiresiege.lock"));
    EXPECT_EQ(Read(legacy / "notes.txt"), "the player's own");

    // A later start finds nothing more to move.
    GameDirs::Moved again = GameDirs::MoveLegacyFiles(legacy, dirs);
    EXPECT_TRUE(again.moved.empty());
    // A clash is not settled by the first run: both versions stay, so settings.json is reported
    // again.
    EXPECT_EQ(again.kept, std::vector<std::string>{"settings.json"});
}

TEST_F(LegacyMoveTest, TheSameFolderOrNoOldFolderMovesNothing) {
    Write(legacy / "prefs.json", "{}");
    // With all folders in one, a file's old and new place are the same. That must not count as a
    // clash, so kept stays empty as well.
    GameDirs::Moved same = GameDirs::MoveLegacyFiles(legacy, GameDirs::InOne(legacy));
    EXPECT_TRUE(same.moved.empty() && same.kept.empty() && same.failed.empty());
    EXPECT_EQ(Read(legacy / "prefs.json"), "{}");
    // An old folder that never existed is the normal case for a new player and is not reported as
    // a failure.
    GameDirs::Moved none = GameDirs::MoveLegacyFiles(root / "never-existed", dirs);
    EXPECT_TRUE(none.moved.empty() && none.kept.empty() && none.failed.empty());
}

}  // namespace

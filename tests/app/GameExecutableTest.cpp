// The spiresiege executable as a player starts it: version, data-directory lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/DataDirLock.h"
#include "support/HostileFiles.h"

namespace fs = std::filesystem;
using engine::DataDirLock;

namespace {
// The code stays -1 when the pipe could not be opened or the process did not exit normally, so no
// expectation of 0 or 1 can pass by accident.
struct GameRun {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// `env`: more variables for the run, "NAME=value " each.
GameRun RunGame(const std::string& args, const std::string& env = "") {
    std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + SS_GAME_EXE + " " + args + " 2>&1";
    GameRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
    int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ss-datadir-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The two ways into the data directory: the game itself and simulate.
    struct StartCommand {
        const char* name;
        std::string args;
    };
    std::vector<StartCommand> StartCommands() const {
        const std::string sheet = std::string(SS_TEST_DATA_DIR) + "/levels/two-levels.csv";
        return {
            {"the game", "--headless --frames 2 --data-dir " + dir.string()},
            {"simulate", "simulate --sheet " + sheet + " --level 1 --data-dir " + dir.string()},
        };
    }

    fs::path dir;
};
}  // namespace

// Compares the whole output, newline included, so an extra log line on either stream fails the
// test too.
TEST(GameExecutable, VersionComesFromTheProject) {
    GameRun r = RunGame("--version");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, std::string("spiresiege ") + SS_VERSION + "\n");
}

TEST_F(DataDirTest, OneHolderAtATimeAndTheLockEndsWithItsHolder) {
    auto first = DataDirLock::Acquire(dir);
    ASSERT_EQ(first.status, DataDirLock::Status::Locked) << first.message;
    // The second claim comes from the same process and must still be refused, with a message
    // naming the directory and this process as the holder.
    auto second = DataDirLock::Acquire(dir);
    EXPECT_EQ(second.status, DataDirLock::Status::InUse);
    EXPECT_EQ(second.lock, nullptr);
    EXPECT_NE(second.message.find(dir.string()), std::string::npos) << second.message;
    EXPECT_NE(second.message.find("process " + std::to_string(::getpid())), std::string::npos) << second.message;
    // Destroying the lock object is what frees the directory; the next Acquire depends on it.
    first.lock.reset();
    EXPECT_EQ(DataDirLock::Acquire(dir).status, DataDirLock::Status::Locked);
}

// The second copy on one data directory stops before it reads or writes a thing.
TEST_F(DataDirTest, ASecondCopyOnTheSameDirectoryStopsAndNamesIt) {
    auto held = DataDirLock::Acquire(dir);
    ASSERT_EQ(held.status, DataDirLock::Status::Locked) << held.message;
    for (const StartCommand& c : StartCommands()) {
        GameRun r = RunGame(c.args);
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find("is in use"), std::string::npos) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(dir.string()), std::string::npos) << c.name << ": " << r.output;
        EXPECT_FALSE(fs::exists(dir / "prefs.json")) << c.name;
    }
    held.lock.reset();
    GameRun free = RunGame("--headless --frames 2 --data-dir " + dir.string());
    EXPECT_EQ(free.code, 0) << free.output;
}

// A lock file left behind by another user (one run under sudo): one this user can read still
// guards the directory through a read-only descriptor; one it cannot open at all stops the game
// with a way out, and nothing plays unguarded.
TEST_F(DataDirTest, ALockFileOfAnotherUserGuardsWhenReadableAndOtherwiseSaysHowToFixIt) {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::all);
    { std::FILE* f = std::fopen((dir / DataDirLock::kFileName).c_str(), "w"); std::fclose(f); }
    const bool root = ::geteuid() == 0;
    enum Outcome { kLocked = 10, kInUse, kUnlockable, kOther };
    auto acquireThere = [&] {
        auto r = DataDirLock::Acquire(dir);
        if (r.status == DataDirLock::Status::Unlockable) {
            const bool explained = r.message.find((dir / DataDirLock::kFileName).string()) != std::string::npos &&
                                   r.fix.find("sudo rm") != std::string::npos;
            return explained ? int(kUnlockable) : int(kOther);
        }
        return r.status == DataDirLock::Status::Locked ? int(kLocked) : int(kInUse);
    };

    ::chmod((dir / DataDirLock::kFileName).c_str(), root ? 0644 : 0444);
    EXPECT_EQ(hostile::AsAnotherUser(acquireThere), kLocked);
    {
        auto held = DataDirLock::Acquire(dir);
        ASSERT_EQ(held.status, DataDirLock::Status::Locked) << held.message;
        EXPECT_EQ(hostile::AsAnotherUser(acquireThere), kInUse) << "a read-only descriptor must still meet the lock";
    }

    ::chmod((dir / DataDirLock::kFileName).c_str(), root ? 0600 : 0000);
    EXPECT_EQ(hostile::AsAnotherUser(acquireThere), kUnlockable);
}

// No lock, no game: the game and simulate stop with one message naming the lock file, and write
// nothing.
TEST_F(DataDirTest, ALockThatCannotBeTakenStopsTheGameBeforeItWrites) {
    fs::create_directories(dir);
    // A lock file that cannot be opened, whoever runs the test (root passes permission checks).
    fs::create_symlink(dir / "missing" / "lock", dir / DataDirLock::kFileName);
    for (const StartCommand& c : StartCommands()) {
        GameRun r = RunGame(c.args);
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find("cannot open the lock file " + (dir / DataDirLock::kFileName).string()),
                  std::string::npos)
            << c.name << ": " << r.output;
        EXPECT_NE(r.output.find("--data-dir"), std::string::npos) << c.name << ": " << r.output;
        EXPECT_FALSE(fs::exists(dir / "prefs.json")) << c.name;
    }
}

// The sound mixer and libcurl are loaded when first needed. One that cannot be loaded costs its
// part only: the game says so once, by name, and plays on; simulate, which needs neither, never
// looks for them.
TEST(GameExecutable, AMixerOrCurlThatWillNotLoadIsNamedOnceAndTheGamePlaysOn) {
    const fs::path libs = fs::temp_directory_path() / ("ss-broken-libs-" + std::to_string(::getpid()));
    const fs::path data = libs / "data";
    fs::create_directories(data);
    for (const char* soname : {"libSDL2_mixer-2.0.so.0", "libcurl.so.4"}) {
        FILE* f = std::fopen((libs / soname).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a library\n", f);
        std::fclose(f);
    }
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::string env = "LD_LIBRARY_PATH=" + libs.string() + " ";
    const GameRun game = RunGame("--headless --scene battle --frames 240 --data-dir " + data.string(), env);
    EXPECT_EQ(game.code, 0) << game.output;
    EXPECT_EQ(count(game.output, "No sound mixer (libSDL2_mixer-2.0.so.0 could not be loaded"), 1) << game.output;
    EXPECT_EQ(count(game.output, "No network transfers (libcurl.so.4 could not be loaded"), 1) << game.output;
    EXPECT_NE(game.output.find("UnavailableMissing (secure transfers)"), std::string::npos) << game.output;

    const std::string sheet = std::string(SS_TEST_DATA_DIR) + "/levels/two-levels.csv";
    const GameRun simulate = RunGame("simulate --sheet " + sheet + " --level 1 --taps e0", env);
    EXPECT_EQ(simulate.code, 0) << simulate.output;
    EXPECT_EQ(simulate.output.find("libSDL2_mixer"), std::string::npos) << simulate.output;
    EXPECT_EQ(simulate.output.find("libcurl"), std::string::npos) << simulate.output;
    fs::remove_all(libs);
}

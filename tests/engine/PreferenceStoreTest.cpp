/*
 * Exercises the preference store against real files: values surviving a reopen, damaged or
 * unreadable files, a writer killed in mid-run and integers too wide for 32 bits. The store is one
 * shared object, so a test opens it on its own directory, and the fixture sends it back to memory
 * before that directory goes. Calling CloseToMemory and then Open is how a test makes the store
 * read its file again.
 */
#include "engine/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

class PreferenceStoreTest : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart. Anything left by an earlier process
    // with the same id is cleared first, as a stale file would turn a first run into a reload.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ss-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Detach the shared store before deleting its directory, or the next test would start with it
    // still open on a removed path.
    void TearDown() override {
        PreferenceStore::Get().CloseToMemory();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(PreferenceStoreTest, RoundTripAcrossReopen) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 1), 1);
    // Reading with a default must not create the key.
    EXPECT_FALSE(s.HasKey("level"));
    s.SetInt("level", 7);
    // The quotes inside this value must be escaped in the JSON file and come back unchanged.
    s.SetString("UnlockedSkin", R"(["DEFAULT","NINJA"])");
    s.SetString("empty", "");
    s.CloseToMemory();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 1), 7);
    EXPECT_EQ(s.GetString("UnlockedSkin"), R"(["DEFAULT","NINJA"])");
    // An empty string is a stored value, distinct from a missing key.
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString("level", "dflt"), "dflt") << "a string read of an int key gives the default";
    s.DeleteKey("level");
    EXPECT_FALSE(s.HasKey("level"));
}

TEST_F(PreferenceStoreTest, InvalidUtf8ValueIsStoredReplacedNotLost) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    s.SetInt("level", 3);
    // 0xFF and 0xFE can't occur in UTF-8. Each becomes its own U+FFFD (EF BF BD), hence two
    // replacements between NIN and JA.
    s.SetString("LastSkin", std::string("NIN\xff\xfeJA"));
    s.CloseToMemory();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 1), 3) << "the write went through";
    EXPECT_EQ(s.GetString("LastSkin"), "NIN\xEF\xBF\xBD\xEF\xBF\xBDJA");
}

TEST_F(PreferenceStoreTest, DamagedFileIsMovedAsideAndDefaultsUsed) {
    { std::ofstream(dir / PreferenceStore::kFileName) << "{\"level\": 4, broken"; }
    engine::Log::Capture capture;
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 1), 1);
    EXPECT_TRUE(capture.Contains("damaged"));
    // The damaged file must survive under a new name, exactly once, and not be deleted.
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("prefs.json.corrupt-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
    s.SetInt("level", 2);
    s.CloseToMemory();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 1), 2) << "the fresh store is usable";
}

// The child writes without pause until SIGKILL, which no handler can catch, so it may die at any
// point of a save. The delay grows from 30 ms to 98 ms over the five rounds to vary that point.
// The directory is kept between rounds, so later children start from the file of the one before.
TEST_F(PreferenceStoreTest, KilledWriterNeverLeavesABrokenFile) {
    for (int round = 0; round < 5; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto& s = PreferenceStore::Get();
            s.Open(dir);
            // No exit condition: the child must never return into the test framework, where it
            // would run the rest of the tests a second time.
            for (int i = 0;; ++i) {
                s.SetInt("counter", i);
                // Fifty keys rewritten with 200 to 499 characters keep the file's size changing
                // between saves.
                s.SetString("blob" + std::to_string(i % 50), std::string(200 + i % 300, 'x'));
            }
        }
        // A loaded machine may not run the child at once: kill it only once it has written.
        for (int wait = 0; wait < 500 && !fs::exists(dir / PreferenceStore::kFileName); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + round * 17));
        ::kill(pid, SIGKILL);
        // Reaping the child makes sure that the writer is gone before this process opens the same
        // file.
        int status = 0;
        ::waitpid(pid, &status, 0);
        engine::Log::Capture capture;
        auto& s = PreferenceStore::Get();
        s.Open(dir);
        EXPECT_FALSE(capture.Contains("damaged")) << "round " << round;
        EXPECT_TRUE(s.HasKey("counter")) << "round " << round;
        s.CloseToMemory();
    }
}

TEST_F(PreferenceStoreTest, IntegersBeyond32BitsAreClampedWithAWarning) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Open reads it.
    std::ofstream(dir / PreferenceStore::kFileName) << R"({"big": 4294967302, "small": -4294967302,
        "huge": 18446744073709551615, "edge": 2147483647, "plain": 6})";
    engine::Log::Capture capture;
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    // big is 2^32 + 6, so plain truncation would yield 6 and look valid; small would likewise
    // yield -6, and huge, 2^64 - 1, would yield -1. edge is the largest value that fits and must
    // pass without a warning.
    struct Case {
        const char* key;
        int value;
        bool warned;
    } cases[] = {
        {"big", INT32_MAX, true},
        {"small", INT32_MIN, true},
        {"huge", INT32_MAX, true},
        {"edge", INT32_MAX, false},
        {"plain", 6, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.GetInt(c.key), c.value) << c.key;
        // The key is searched for with its quotes, which ties a warning to its own entry.
        EXPECT_EQ(capture.Contains(std::string("'") + c.key + "'"), c.warned) << c.key;
    }
}

// A store that exists but cannot be read is the player's progress, not a first run.
TEST_F(PreferenceStoreTest, AnUnreadableFileIsKeptAndNeverOverwritten) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // leaves an unreadable prefs.json
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a directory in the file's place (EISDIR on read)",
         [](const fs::path& f) {
             fs::create_directories(f);
             // The marker keeps the directory non-empty, so a plain remove of that path would
             // fail.
             std::ofstream(f / "level-marker") << "3";
         },
         false},
        {"no read permission (EACCES on open)",
         [](const fs::path& f) {
             std::ofstream(f) << "{\"level\": 3}";
             fs::permissions(f, fs::perms::none);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root reads anything
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / PreferenceStore::kFileName;
        c.make(file);
        // Reading the type needs no read permission on the file itself, so this works for both
        // cases.
        const auto before = fs::status(file).type();

        engine::Log::Capture capture;
        auto& s = PreferenceStore::Get();
        s.Open(dir);
        EXPECT_TRUE(s.WritesBlocked());
        EXPECT_TRUE(capture.Contains("Cannot read preferences"));
        EXPECT_EQ(s.GetInt("level", 1), 1) << "defaults while the file cannot be read";
        // Setters must not fail while writes are blocked: they change the values in memory and
        // leave the disk alone.
        s.SetInt("level", 2);
        s.SetString("LastSkin", "NINJA");
        EXPECT_EQ(s.GetInt("level", 1), 2) << "the session still keeps its values in memory";
        EXPECT_EQ(fs::status(file).type(), before) << "the player's file is left as it was";
        EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
        s.CloseToMemory();
        // Gives the owner access again after perms::none, before the directory is cleared.
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(PreferenceStoreTest, AMissingFileIsAFirstRunThatSaves) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    EXPECT_FALSE(s.WritesBlocked());
    // The file is expected right after the set, with no close in between.
    s.SetInt("level", 2);
    EXPECT_TRUE(fs::exists(dir / PreferenceStore::kFileName));
}

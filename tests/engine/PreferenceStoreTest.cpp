/*
 * Runs the shared PreferenceStore against a real directory: a test opens it, sets values, closes
 * it to memory, opens it again and compares what comes back. Files that are damaged, unreadable,
 * too large or partly not UTF-8 are put in place before Open, and what the store says about them
 * is read through a Log::Capture that must already exist when the store logs. Get() hands the same
 * object to each test, so the fixture closes it after each one. Saves are handed over rather than
 * finished inside SetInt, so tests that parse the saved file themselves call Flush first.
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
#include "support/HostileFiles.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test binaries running side by side apart, and the test name keeps
        // tests within one process apart, as in ss-prefs-4242-RoundTripAcrossReopen.
        dir = fs::temp_directory_path() / ("ss-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a directory left by a crashed run could turn a first
        // run into a reopen. remove_all on a missing path is no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The store is closed before its directory is removed, so that the next test's Open starts
        // from a store that is no longer tied to this one.
        PreferenceStore::Get().CloseToMemory();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(PreferenceStoreTest, RoundTripAcrossReopen) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    // Nothing is stored yet, so the default comes back. The HasKey check after it shows that
    // reading with a default does not create the key.
    EXPECT_EQ(s.GetInt("level", 1), 1);
    EXPECT_FALSE(s.HasKey("level"));
    s.SetInt("level", 7);
    s.SetString("UnlockedSkin", R"(["DEFAULT","NINJA"])");
    s.SetString("empty", "");
    s.CloseToMemory();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 1), 7);
    EXPECT_EQ(s.GetString("UnlockedSkin"), R"(["DEFAULT","NINJA"])");
    // An empty string is a stored value, which HasKey must tell apart from a missing key after the
    // reopen.
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString("level", "dflt"), "dflt") << "a string read of an int key gives the default";
    s.DeleteKey("level");
    EXPECT_FALSE(s.HasKey("level"));
}

TEST_F(PreferenceStoreTest, InvalidUtf8ValueIsStoredReplacedNotLost) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    s.SetInt("level", 3);
    // Neither FF nor FE can occur in UTF-8. Each becomes one U+FFFD (EF BF BD), so these 7 bytes
    // come back as 3 + 3 + 3 + 2 = 11.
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
    // Only the prefix of the name is checked, since the store picks the rest. Exactly one such
    // file means the damaged text was kept, and kept once.
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("prefs.json.corrupt-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
    s.SetInt("level", 2);
    s.CloseToMemory();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 1), 2) << "the fresh store is usable";
}

TEST_F(PreferenceStoreTest, KilledWriterNeverLeavesABrokenFile) {
    for (int round = 0; round < 5; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto& s = PreferenceStore::Get();
            s.Open(dir);
            // The loop has no exit, so the child never returns into the test framework; only
            // SIGKILL ends it.
            for (int i = 0;; ++i) {
                s.SetInt("counter", i);
                // Fifty keys are reused with values of 200 to 499 characters, so the file's length
                // keeps changing from one save to the next and a partly written file would not
                // pass for a whole one.
                s.SetString("blob" + std::to_string(i % 50), std::string(200 + i % 300, 'x'));
            }
        }
        // A loaded machine may not run the child at once: kill it only once it has written.
        for (int wait = 0; wait < 500 && !fs::exists(dir / PreferenceStore::kFileName); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The delay grows by round, 30, 47, 64, 81 and 98 ms, so that the kill lands at different
        // points of the child's saving.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + round * 17));
        ::kill(pid, SIGKILL);
        // Waiting for the child's end also means that the parent opens the directory only when no
        // other process is writing there.
        int status = 0;
        ::waitpid(pid, &status, 0);
        engine::Log::Capture capture;
        auto& s = PreferenceStore::Get();
        s.Open(dir);
        EXPECT_FALSE(capture.Contains("damaged")) << "round " << round;
        // Which counter value survives depends on when the kill fell, so only the key's presence
        // is checked.
        EXPECT_TRUE(s.HasKey("counter")) << "round " << round;
        s.CloseToMemory();
    }
}

TEST_F(PreferenceStoreTest, IntegersBeyond32BitsAreClampedWithAWarning) {
    // 4294967302 is 2^32 + 6: cut down to 32 bits it would read as a believable 6, and its
    // negative as -6. "huge" is 2^64 - 1, beyond a signed 64-bit integer too, while "edge" is
    // INT32_MAX itself and must pass without a warning. The temporary stream closes at the end of
    // the statement, before Open reads the file.
    std::ofstream(dir / PreferenceStore::kFileName) << R"({"big": 4294967302, "small": -4294967302,
        "huge": 18446744073709551615, "edge": 2147483647, "plain": 6})";
    engine::Log::Capture capture;
    auto& s = PreferenceStore::Get();
    s.Open(dir);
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
        EXPECT_EQ(capture.Contains(std::string("'") + c.key + "'"), c.warned) << c.key;
    }
}

// A store that exists but cannot be read is the player's progress, not a first run.
TEST_F(PreferenceStoreTest, AnUnreadableFileIsKeptAndNeverOverwritten) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // leaves an unreadable prefs.json
        // Set for a case that rests on file permissions, which do not stop root from reading.
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a directory in the file's place (EISDIR on read)",
         [](const fs::path& f) {
             fs::create_directories(f);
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
        // Reading the type needs no read permission on the file itself, so this works in both
        // cases.
        const auto before = fs::status(file).type();

        engine::Log::Capture capture;
        auto& s = PreferenceStore::Get();
        s.Open(dir);
        EXPECT_TRUE(s.WritesBlocked());
        EXPECT_TRUE(capture.Contains("Cannot read preferences"));
        EXPECT_EQ(s.GetInt("level", 1), 1) << "defaults while the file cannot be read";
        s.SetInt("level", 2);
        s.SetString("LastSkin", "NINJA");
        EXPECT_EQ(s.GetInt("level", 1), 2) << "the session still keeps its values in memory";
        EXPECT_EQ(fs::status(file).type(), before) << "the player's file is left as it was";
        // Even the temporary file must be missing: a blocked store does not begin a save, it does
        // not merely fail to finish one.
        EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
        s.CloseToMemory();
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(PreferenceStoreTest, AMissingFileIsAFirstRunThatSaves) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    EXPECT_FALSE(s.WritesBlocked());
    s.SetInt("level", 2);
    // Without the Flush the file might not be there yet when the next line looks for it.
    s.Flush();
    EXPECT_TRUE(fs::exists(dir / PreferenceStore::kFileName));
}

// Nothing in prefs.json's place may hang the start or fill memory: the store refuses it at once,
// keeps it as it is and saves nothing over it.
TEST_F(PreferenceStoreTest, APipeADeviceOrAHugeFileIsRefusedAtOnceAndLeftAlone) {
    for (hostile::Kind kind : {hostile::Kind::Fifo, hostile::Kind::DevZero, hostile::Kind::Oversized}) {
        SCOPED_TRACE(hostile::Name(kind));
        const fs::path file = dir / PreferenceStore::kFileName;
        // One byte over the limit, 1048577 against 1048576, is the smallest size that must be
        // refused.
        hostile::Make(kind, file, PreferenceStore::kMaxFileBytes + 1);
        // symlink_status looks at the entry itself and does not follow a link, so a link replaced
        // by a plain file would show as a change.
        const auto before = fs::symlink_status(file).type();
        auto openAndPlay = [&] {
            auto& s = PreferenceStore::Get();
            s.Open(dir);
            s.SetInt("level", 2);
            s.Flush();
            return s.WritesBlocked();
        };
        // The assertion stops the test if the store hangs, before the direct call below could hang
        // the whole run. That second call supplies the log lines and the blocked state.
        ASSERT_TRUE(hostile::FinishesWithin(10, openAndPlay)) << "the store hung or took the file";
        engine::Log::Capture capture;
        EXPECT_TRUE(openAndPlay());
        EXPECT_TRUE(capture.Contains("Cannot read preferences")) << "one line says why";
        EXPECT_EQ(PreferenceStore::Get().GetInt("level", 1), 2) << "the session plays on from memory";
        EXPECT_EQ(fs::symlink_status(file).type(), before);
        if (kind == hostile::Kind::Oversized) {
            EXPECT_TRUE(capture.Contains("more than the 1048576"));
            EXPECT_EQ(fs::file_size(file), PreferenceStore::kMaxFileBytes + 1) << "left as it was";
        }
        PreferenceStore::Get().CloseToMemory();
        fs::remove(file);
    }
}

// One byte that is not UTF-8 costs the key it sits in, not the player's progress.
TEST_F(PreferenceStoreTest, BytesThatAreNotUtf8DropOnlyTheirKeysAndSayWhich) {
    // FF spoils the value of LastSkin. In the other key C3 opens a two-byte sequence, but 28 is a
    // plain '(' and cannot continue it, so the log shows the name as 'bad?(key'. Five keys less
    // these two leaves the 3 that Size() must give.
    const std::string text = std::string(R"({"HighestLevel": 10, "level": 7, "LastSkin": "NIN)") + "\xff" +
                             R"(JA", "bad)" + "\xc3\x28" + R"(key": 1, "UnlockedSkin": "[\"DEFAULT\"]"})";
    { std::ofstream(dir / PreferenceStore::kFileName, std::ios::binary) << text; }
    engine::Log::Capture capture;
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    EXPECT_FALSE(s.WritesBlocked());
    EXPECT_EQ(s.GetInt("HighestLevel"), 10);
    EXPECT_EQ(s.GetInt("level"), 7);
    EXPECT_EQ(s.GetString("UnlockedSkin"), R"(["DEFAULT"])");
    EXPECT_FALSE(s.HasKey("LastSkin"));
    EXPECT_EQ(s.Size(), 3u);
    EXPECT_EQ(capture.Count("not UTF-8"), 1u);
    EXPECT_TRUE(capture.Contains("dropped 2 ('LastSkin', 'bad?(key')")) << "the dropped keys are named";
    s.Flush();
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << "the file as it was is kept";
    s.CloseToMemory();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("HighestLevel"), 10) << "the kept keys are the store at once, before any new save";
}

// A frame that saves hands the work over: a burst of saves ends with the newest values on disk,
// in a whole file.
TEST_F(PreferenceStoreTest, SavesLeaveTheFrameAndTheNewestWins) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    for (int i = 0; i <= 200; ++i) s.SetInt("counter", i);
    s.Flush();
    // The file is read and parsed here rather than through the store, whose values in memory would
    // hide a stale file.
    std::ifstream in(dir / PreferenceStore::kFileName);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto values = PreferenceStore::Parse(text);
    ASSERT_TRUE(values);
    EXPECT_EQ(std::get<int>(values->at("counter")), 200);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

// A save that cannot be written keeps the store on disk as it was, says so once however often the
// game saves, and says when saving works again.
TEST_F(PreferenceStoreTest, AFailedSaveKeepsTheOldFileAndSaysSoOnce) {
    auto& s = PreferenceStore::Get();
    s.Open(dir);
    s.SetInt("level", 4);
    s.Flush();
    // A directory under the temporary name makes opening it for writing fail for root as well,
    // which taking away permissions would not.
    fs::create_directory(dir / "prefs.json.tmp");  // in the way of every save until removed
    {
        engine::Log::Capture capture;
        s.SetInt("level", 5);
        s.Flush();
        s.SetInt("level", 6);
        s.Flush();
        EXPECT_EQ(capture.Count("Cannot save preferences to " + (dir / PreferenceStore::kFileName).string() +
                                ": cannot write prefs.json.tmp: Is a directory"),
                  1);
    }
    std::ifstream in(dir / PreferenceStore::kFileName);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto values = PreferenceStore::Parse(text);
    ASSERT_TRUE(values) << "the old store is whole";
    // The disk still has the 4 from before the blockage, while memory has moved on to the 6 of the
    // second failed save.
    EXPECT_EQ(std::get<int>(values->at("level")), 4);
    EXPECT_EQ(s.GetInt("level", 0), 6) << "the game plays on with what it has";

    engine::Log::Capture capture;
    fs::remove(dir / "prefs.json.tmp");
    s.SetInt("level", 7);
    s.Flush();
    EXPECT_TRUE(capture.Contains("Preferences are saved again"));
    s.CloseToMemory();
    s.Open(dir);
    EXPECT_EQ(s.GetInt("level", 0), 7);
}

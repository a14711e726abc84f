/*
 * Checks that a file is replaced as a whole or not at all. The fixture gives a test its own folder
 * holding save.json with the text "old", and the tests ask WriteFileAtomically to put "new" there.
 * The new text goes first to save.json.tmp beside the file, which then takes the file's place, so
 * the failure rows block either the copy or the replacement. After a refusal the tests look at the
 * error text, the original and whatever stands at the copy's name.
 */
#include "engine/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests in separate
        // folders.
        dir = fs::temp_directory_path() / ("ss-atomic-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "save.json";
        std::ofstream(file) << "old";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
};

TEST_F(AtomicFileTest, ReplacesTheFileWholeAndLeavesNoCopy) {
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomically(file, "new", &error)) << error;
    EXPECT_EQ(Read(file), "new");
    EXPECT_FALSE(fs::exists(dir / "save.json.tmp"));
}

// Whatever step fails, the old file is kept as it was, the caller is told which step and why,
// and no half-made copy is left for the next start to trip over.
TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> arrange;
        const char* said;
        bool copyLeft;  // something not ours stands at the copy's name and stays
    };
    // Writing to /dev/full fails with "no space left", so a link to it at the copy's name plays a
    // full disk. The texts are matched as substrings, so a row may leave out the system's reason.
    const Case cases[] = {
        {"the disk is full", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "save.json.tmp"); },
         "cannot write save.json.tmp: No space left on device", false},
        {"a directory stands where the copy goes", [](const fs::path& d) { fs::create_directory(d / "save.json.tmp"); },
         "cannot write save.json.tmp", true},
        {"a folder stands in the file's place",
         [](const fs::path& d) {
             // Moving the file aside frees its name for a folder. That folder is not empty, so a
             // plain file cannot be renamed over it and the failure comes at the last step, after
             // the copy was written.
             fs::rename(d / "save.json", d / "aside");
             fs::create_directories(d / "save.json" / "inside");
         },
         "cannot put save.json.tmp in place of save.json", false},
    };
    for (const Case& c : cases) {
        // The rows share one test, so the folder is rebuilt by hand; otherwise one row's obstacle
        // would still stand in the next.
        TearDown();
        SetUp();
        c.arrange(dir);
        std::string error;
        EXPECT_FALSE(engine::WriteFileAtomically(file, "new", &error)) << c.what;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
        if (fs::is_regular_file(file)) EXPECT_EQ(Read(file), "old") << c.what;
        else EXPECT_TRUE(fs::exists(file / "inside")) << c.what << ": the folder stays as it was";
        // symlink_status looks at the link itself, where a plain exists would follow it to its
        // target.
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / "save.json.tmp")), c.copyLeft) << c.what;
    }
}

}  // namespace

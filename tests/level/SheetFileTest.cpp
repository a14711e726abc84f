/*
 * Passes one good sheet and three unusable paths to SheetFile::Read and checks the text it returns
 * or the reason it gives.
 */
#include "level/SheetFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "level/EditUtils.h"

namespace {

namespace fs = std::filesystem;

TEST(SheetFile, ReadsASheetAndRefusesWhatIsNone) {
    // The process id keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("ss-sheetfile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "good.csv") << "Level1\nEnd\n";
    // Sparse: a huge sheet costs no disk and must be refused before anything is read.
    std::ofstream(dir / "huge.csv").close();
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(dir / "huge.csv", EditUtils::kMaxSheetBytes + 1);
    struct Case {
        fs::path path;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {dir / "good.csv", true, ""},
        {dir / "missing.csv", false, "No such file"},
        {dir, false, "it is a directory"},
        {dir / "huge.csv", false, "larger than 16 MB"},
    };
    for (const auto& c : cases) {
        // The old content shows that a successful read replaces the text instead of adding to it.
        std::string text = "stale", error;
        EXPECT_EQ(SheetFile::Read(c.path, text, error), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(text, "Level1\nEnd\n");
            continue;
        }
        // EXPECT is used instead of ASSERT, so a failed row does not return before the folder is
        // removed.
        EXPECT_NE(error.find("cannot read the sheet \"" + c.path.string() + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

}  // namespace

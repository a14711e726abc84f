// The game's command line: bad input and failed writes exit non-zero with one clear line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// What one run of the game left behind: its exit code, or -1 if it did not exit normally, and
// everything it wrote to stderr.
struct Result {
    int code;
    std::string err;
};

// Runs the game through the shell and waits for it. The arguments are not quoted, so paths in them
// must not contain spaces. The process id in the file name keeps test processes running side by
// side apart.
Result Game(const std::string& args) {
    const fs::path errFile = fs::temp_directory_path() / ("ss-cli-err-" + std::to_string(::getpid()));
    // Leading NAME=value words are the game's environment.
    std::string env, rest = args;
    // Moves a word to env while its equals sign comes before the first space. "SPIRESIEGE_LOG=info
    // --headless" splits into the assignment and "--headless", which has no equals sign and ends
    // the loop. An assignment must be followed by a space, and a leading option must not be
    // written as --name=value.
    while (rest.find('=') != std::string::npos && rest.find('=') < rest.find(' ')) {
        env += rest.substr(0, rest.find(' ') + 1);
        rest = rest.substr(rest.find(' ') + 1);
    }
    const std::string command = env + std::string(SS_GAME_EXE) + " " + rest + " >/dev/null 2>" + errFile.string();
    const int status = std::system(command.c_str());
    std::ifstream in(errFile);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(errFile);
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2. The -1 differs from the codes 0, 1 and 2 that the
    // tests expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST(CommandLine, FailuresExitNonZeroWithAReason) {
    // One empty directory serves several cases: as a screenshot path that cannot be a file, as a
    // sheet that is a directory, and as an asset root with nothing in it. Its "none" subdirectory
    // is never created, so a path through it has no parent.
    const fs::path dir = fs::temp_directory_path() / ("ss-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string sheet = SS_TEST_DATA_DIR "/sim/one_level.csv";
    // Ends in a space so that a case can append its own options.
    const std::string simulate = "simulate --sheet " + sheet + " --level 1 ";
    // Code 2 goes with arguments that are refused, such as --frames 0, and 1 with a run that fails
    // later, such as a screenshot that cannot be saved. On Linux /dev/full opens normally and
    // fails on writing, so it covers a different failure from the missing directory.
    struct Case {
        std::string args;
        int code;  // -1: any non-zero
        const char* errPart;
    } cases[] = {
        {"--headless --frames -5", 2, "--frames"},
        {"--headless --frames 0", 2, "--frames"},
        {"--headless --frames 1 --screenshot " + dir.string(), 1, "could not be written"},
        {"--headless --frames 1 --screenshot /dev/full", 1, "could not be written"},
        {"--headless --frames 1 --screenshot " + (dir / "none" / "x.png").string(), 1, "could not be written"},
        {simulate + "--seed -1", 2, "--seed"},
        {simulate + "--seed 12abc", 2, "--seed"},
        {simulate + "--screenshot " + (dir / "none" / "x.png").string(), 1, "could not write the screenshot"},
        {"simulate --sheet " + dir.string() + " --level 1", 2, "it is a directory"},
        // Shipped files missing: the run stops at once, naming the path and where to point.
        {"SPIRESIEGE_ASSETS=" + dir.string() + " --headless --frames 1", 1, "SPIRESIEGE_ASSETS"},
        {"SPIRESIEGE_ASSETS=" + dir.string() + " --headless --frames 1", 1, "levels/ExcelLevelDesign.csv is missing"},
        {"SPIRESIEGE_ASSETS=" + dir.string() + " " + simulate + "--taps e0", 1, "skeletons/humanoid.json is missing"},
    };
    for (const auto& c : cases) {
        Result r = Game(c.args);
        if (c.code < 0) {
            EXPECT_NE(r.code, 0) << c.args;
        } else {
            EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        }
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.args << "\n" << r.err;
    }
    // The checks above are EXPECTs, which let the test go on after a failure, so this cleanup is
    // still reached.
    fs::remove_all(dir);
}

// The tutorial's level is a shipped file like the sheet: without it a first start cannot play.
TEST(CommandLine, AMissingTutorialLevelStopsTheGameAtStart) {
    const fs::path dir = fs::temp_directory_path() / ("ss-cli-tutorial-" + std::to_string(::getpid()));
    // Only the level sheet is supplied, which takes the start past the missing-sheet stop seen in
    // the test above and on to the tutorial.
    fs::create_directories(dir / "levels");
    fs::copy_file(SS_SOURCE_ASSET_DIR "/levels/ExcelLevelDesign.csv", dir / "levels" / "ExcelLevelDesign.csv",
                  fs::copy_options::overwrite_existing);
    Result r = Game("SPIRESIEGE_ASSETS=" + dir.string() + " --headless --frames 1");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("levels/Tutorial.csv is missing"), std::string::npos) << r.err;
    fs::remove_all(dir);
}

TEST(CommandLine, AScreenshotIsWrittenByThisRun) {
    const fs::path png = fs::temp_directory_path() / ("ss-cli-shot-" + std::to_string(::getpid()) + ".png");
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the game starts. If the game left the file alone, the signature check below would
    // read "tal" and fail.
    std::ofstream(png) << "stale";
    Result r = Game("--headless --frames 1 --screenshot " + png.string());
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(png, std::ios::binary);
    char signature[4] = {};
    in.read(signature, 4);
    // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison skips
    // the first byte. The array starts zeroed, so a missing or short file fails here too.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    fs::remove(png);
}

}  // namespace

namespace {

// Returns what the command writes to stdout. Its stderr is not captured and its exit status is
// dropped, and a pipe that cannot be opened gives an empty string, so callers must look for text
// they expect.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// `spiresiege` answers --help and the sheet tools itself, without the game's libraries, and
// hands everything else to the game beside it.
TEST(CommandLine, TheFrontLoadsOnlyTheSheetParser) {
    const std::string libraries = Output(std::string("ldd ") + SS_GAME_EXE);
    // Shows that ldd really listed something. On empty output the absence checks below would all
    // pass without proving anything, hence ASSERT, which stops the test here.
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    for (const char* heavy : {"libSDL2", "libfontconfig", "libcurl", "libbox2d", "libspdlog"})
        EXPECT_EQ(libraries.find(heavy), std::string::npos) << heavy << " is loaded by the front";
    const std::string help = Output(std::string(SS_GAME_EXE) + " --help");
    for (const char* part : {"Usage: spiresiege", "--headless", "levels", "simulate", "soak"})
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
}

}  // namespace

namespace {

// Usage errors are one line and exit 2, from the front and from the game alike; CLI11's own
// exit codes (105 to 114) never reach the shell.
TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
    const std::string sheet = SS_TEST_DATA_DIR "/sim/one_level.csv";
    struct Case {
        std::string args;
        const char* errPart;
    } cases[] = {
        {"--no-such-option", "--no-such-option"},
        {"--headless --frames 0", "--frames"},
        {"--headless --scene nowhere", "--scene"},
        {"--language Klingon --headless", "--language"},
        {"simulate --level 1", "--sheet"},
        {"levels", "subcommand"},
        {"levels check", "SHEET"},
        {"levels check " + sheet + " --bogus", "--bogus"},
        {"levels solve", "SHEET"},
        {"soak --sheet " + sheet + " --levels 0", "--levels"},
    };
    for (const auto& c : cases) {
        Result r = Game(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        // Exactly one newline means one complete line: a usage text printed after the message
        // would raise the count, and a missing line end would make it 0.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.args << "\n" << r.err;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the program's name.
        EXPECT_EQ(r.err.rfind("spiresiege: ", 0), 0u) << c.args << "\n" << r.err;
    }
}

// Output reads stdout only, so help printed to stderr would fail here. The long and the short
// option must both list the commands.
TEST(CommandLine, LevelsHelpListsEveryLevelsCommand) {
    for (const char* args : {" levels --help", " levels -h"}) {
        const std::string help = Output(std::string(SS_GAME_EXE) + args);
        for (const char* command : {"check", "solve", "generate"})
            EXPECT_NE(help.find(command), std::string::npos) << args << ": " << command << "\n" << help;
    }
}

// A plain start shows nothing on the terminal: service start-up, analytics events and a
// loaded ad are not warnings. SPIRESIEGE_LOG picks another level, and a name it does not know
// is said once instead of silently switching the log off.
TEST(CommandLine, QuietByDefaultAndTheLogLevelIsChecked) {
    const fs::path dir = fs::temp_directory_path() / ("ss-cli-quiet-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id would make this something other than
    // a first start.
    fs::remove_all(dir);
    const std::string run = "--headless --frames 240 --data-dir " + dir.string();
    // The variable is assigned here rather than left out, so a level set in the tester's own shell
    // cannot reach the game.
    Result plain = Game("SPIRESIEGE_LOG= " + run);
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    Result battle = Game("SPIRESIEGE_LOG= --headless --scene battle --frames 240 --data-dir " + dir.string());
    EXPECT_EQ(battle.code, 0) << battle.err;
    EXPECT_EQ(battle.err, "") << "the battle's services start quietly too";

    Result info = Game("SPIRESIEGE_LOG=info " + run);
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.err.find("[info] [TalvexServices] Initialize AdMediationManager"), std::string::npos) << info.err;
    EXPECT_NE(info.err.find("[info] Load AOA with index 0, id *** success"), std::string::npos) << info.err;
    // Event lines belong to the debug level: they must be absent at info and present in the debug
    // run below.
    EXPECT_EQ(info.err.find("eventName = "), std::string::npos) << info.err;

    fs::remove_all(dir);  // a first start again, for the first-open event
    Result debug = Game("SPIRESIEGE_LOG=debug " + run);
    EXPECT_NE(debug.err.find("[debug] [PlatformAnalyticsManager] LogEvent(string eventName) -> eventName = "),
              std::string::npos) << debug.err;

    Result unknown = Game("SPIRESIEGE_LOG=verbose " + run);
    // A wrong level name is reported but does not stop the run, so the exit code stays 0.
    EXPECT_EQ(unknown.code, 0) << unknown.err;
    EXPECT_NE(unknown.err.find("SPIRESIEGE_LOG=verbose is not a log level"), std::string::npos) << unknown.err;
    fs::remove_all(dir);
}

}  // namespace

// The simulate tool: waits, per-kind state, continuing after a win, and its bad-input answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "engine/Assets.h"
#include "foundation/Utils.h"
#include "services/AnalyticsLog.h"
#include "support/SimHarness.h"

using nlohmann::json;

namespace {

class SimulateToolTest : public SimTest {
protected:
    // Returns the first match in the report's own order of towers, floors and occupants, or null.
    // The pointer leads into r, so the report must outlive it and must not be reassigned while it
    // is in use; for the same reason the loops bind references, not copies.
    static const json* FindOccupant(const json& r, const std::string& type) {
        for (auto& t : r["enemyTowers"])
            for (auto& f : t["floors"])
                for (auto& o : f["occupants"])
                    if (o["type"] == type) return &o;
        return nullptr;
    }
};

TEST_F(SimulateToolTest, VampireBitesASecondAfterArrivingAndDoublesWithTheBlood) {
    // The first two columns of a row are the hero's side and the last two the enemy's; the last
    // row is the bottom floor.
    const std::string sheet = Level(1, 4, {",,VAMPIRE_1,120", "MC,500,SWORD_1,10"});
    // e0 taps the bottom enemy floor and w2 waits two seconds, enough for a bite that comes one
    // second after the arrival.
    json r = Simulate(sheet, 1, "e0,w2");
    EXPECT_EQ(r["hero"]["strength"], 390) << "510 after the kill, less the bite of 120";
    const json* vampire = FindOccupant(r, "VAMPIRE_1");
    ASSERT_NE(vampire, nullptr);
    // The vampire's own 120 plus the 120 it drank, which is also reported on its own below.
    EXPECT_EQ((*vampire)["strength"], 240);
    EXPECT_EQ((*vampire)["strengthFromBlood"], 120);
}

// A designer reads `worth` to know what a kill pays; it must be what the hero's strength then
// grows by, whatever the occupant's number shows at that moment.
TEST_F(SimulateToolTest, WorthIsWhatTheHerosKillPays) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        const char* before;  // taps that bring the occupant to the state looked at
        const char* type;
        int strength, worth;
    };
    // Worth and the shown strength part ways here. The dragon of 643 loses 500 to the hero's blow
    // and shows 143, yet still pays 643. The vampire shows 240 after its bite but pays 360. The
    // werewolf is worth 20 in its first form and 200 once risen. Armour, the pet egg and the
    // bomber that meets armour add nothing to the hero's strength, so they are worth 0.
    const Case cases[] = {
        {"a two-headed dragon worn down by an armoured hero",
         {",,SWORD_1,5", "BONUS_ARMOR_1,1000,SWORD_1,3", "MC,500,DUAL_DRAGON_1,643"}, "p1,e0", "DUAL_DRAGON_1", 143, 643},
        {"a vampire that drank", {",,SWORD_1,5", ",,VAMPIRE_1,120", "MC,500,SWORD_1,10"}, "e0,w2", "VAMPIRE_1", 240, 360},
        {"a werewolf risen", {",,SWORD_1,5", "MC,500,WERE_WOLF_1,20"}, "e0,w2", "WERE_WOLF_1", 200, 200},
        {"a werewolf's first form", {",,SWORD_1,5", "MC,500,WERE_WOLF_1,20"}, "", "WERE_WOLF_1", 20, 20},
        {"a bomber, blasting armour", {",,SWORD_1,5", "BONUS_ARMOR_1,1000,SWORD_1,3", "MC,500,BOMBER_1,100"}, "p1",
         "BOMBER_1", 100, 0},
        {"an armour item", {",,SWORD_1,5", "MC,500,BONUS_ARMOR_1,300"}, "", "BONUS_ARMOR_1", 300, 0},
        {"a bonus sword", {",,SWORD_1,5", "MC,500,BONUS_SWORD_3,50"}, "", "BONUS_SWORD_3", 50, 50},
        {"a pet egg", {",,SWORD_1,5", "MC,500,PET_DRAGON_1,100"}, "", "PET_DRAGON_1", 100, 0},
    };
    for (const Case& c : cases) {
        const std::string sheet = Level(1, 4, c.rows);
        const std::string before = c.before;
        json r = Simulate(sheet, 1, before);
        // The next run needs a fresh engine; r is a value of its own and survives the reset.
        engine::Engine::Get().Reset();
        const json* o = FindOccupant(r, c.type);
        // Fails softly and goes on to the next case, where a fatal assertion would end the whole
        // table.
        if (!o) {
            ADD_FAILURE() << c.what << ": no " << c.type << " in " << r["enemyTowers"].dump();
            continue;
        }
        EXPECT_EQ((*o)["strength"], c.strength) << c.what;
        EXPECT_EQ((*o)["worth"], c.worth) << c.what;
        // The occupant stands on the bottom enemy floor: the kill pays its worth.
        json after = Simulate(sheet, 1, before.empty() ? "e0,w1" : before + ",e0,w1");
        engine::Engine::Get().Reset();
        // The second run replays the same taps from the start and adds one kill, so the difference
        // between the two is that kill alone. For the worn-down dragon the hero must gain 643, not
        // the 143 shown.
        EXPECT_EQ(after["hero"]["strength"].get<int>() - r["hero"]["strength"].get<int>(), c.worth) << c.what;
    }
}

TEST_F(SimulateToolTest, AButterflySaysWhenItHasDodgedAndBrokenArmourReadsNone) {
    const std::string butterfly = Level(1, 4, {",,SWORD_1,5", "MC,500,BUTTERFLY,50"});
    const json* o = nullptr;
    json built = Simulate(butterfly, 1, "");
    // The pointer is assigned inside the assertion and leads into built; it is assigned anew for
    // visited before it is read again.
    ASSERT_NE(o = FindOccupant(built, "BUTTERFLY"), nullptr);
    EXPECT_EQ((*o)["dodged"], false);
    engine::Engine::Get().Reset();
    json visited = Simulate(butterfly, 1, "e0");
    ASSERT_NE(o = FindOccupant(visited, "BUTTERFLY"), nullptr);
    EXPECT_EQ((*o)["dodged"], true) << "it flew from the first visit";
    EXPECT_EQ((*o)["alive"], true);
    engine::Engine::Get().Reset();

    // Armour of 30 under a blow of 50 breaks: the hero keeps his 100 and wears no armour (the
    // 150 he struck is left with 50 and strikes back).
    json hit = Simulate(Level(1, 4, {",,SWORD_1,5", "BONUS_ARMOR_1,30,SWORD_1,3", "MC,100,SWORD_1,150"}), 1, "p1,e0");
    EXPECT_EQ(hit["hero"]["strength"], 100);
    EXPECT_EQ(hit["hero"]["armor"], 0);
}

TEST_F(SimulateToolTest, PetHatchesAtATenthAndFollowsTheHerosGains) {
    // The egg lies on the hero's own tower, one floor above him, which is why p1 and not an enemy
    // tap fetches it.
    const std::string sheet = Level(1, 4, {",,SWORD_1,500", "PET_DRAGON_1,1,,", "MC,95,SWORD_1,30"});
    json hatched = Simulate(sheet, 1, "p1,w1");
    ASSERT_TRUE(hatched["hero"]["pet"].is_object());
    // A tenth of the hero's 95 is 9.5, cut down to 9.
    EXPECT_EQ(hatched["hero"]["pet"]["strength"], 9);
    // The pet's 9 leave the sword at 21; the hero kills it and earns its worth of 30.
    json grown = Simulate(sheet, 1, "p1,w1,e0,w1");
    EXPECT_EQ(grown["hero"]["strength"], 125);
    // The hero goes from 95 to 95 + 30 = 125, and a tenth of that, 12.5, is again cut down to 12.
    EXPECT_EQ(grown["hero"]["pet"]["strength"], 12);
}

TEST_F(SimulateToolTest, BeePoisonTicksOncePerTurn) {
    // The two swords of 10 give the hero one kill per turn, so the bee is still alive for its
    // second sting.
    const std::string sheet = Level(1, 4, {",,BEE,100", ",,SWORD_1,10", "MC,1000,SWORD_1,10"});
    json first = Simulate(sheet, 1, "e0,w2");
    EXPECT_EQ(first["hero"]["strength"], 910) << "1010 less the sting of 100; no poison yet";
    ASSERT_EQ(first["hero"]["effects"].size(), 1u);
    EXPECT_EQ(first["hero"]["effects"][0]["type"], "BEE");
    json second = Simulate(sheet, 1, "e0,w2,e0,w2");
    // From 910: 910 + 10 - 10 - 100 = 810. The poison of the first sting is paid for the first
    // time in this turn.
    EXPECT_EQ(second["hero"]["strength"], 810) << "+10, poison -10, sting -100";
    // The bee has stung twice by now, and the second sting must not add a second record.
    EXPECT_EQ(second["hero"]["effects"].size(), 1u) << "one record per bee";
}

TEST_F(SimulateToolTest, BossesAndBeesReportTheirLevel) {
    struct Case {
        const char* occupant;  // kind,strength on the floor above the hero's
        const char* type;
        int level;
    };
    // The bee's level follows from its strength: the first step lies above 100 and no higher than
    // 600, the second above 600 and no higher than 1500.
    const Case cases[] = {
        {"BEE,100", "BEE", 0},
        {"BEE,600", "BEE", 1},
        {"BEE,1500", "BEE", 2},
        {"NINE_TAIL,2000", "NINE_TAIL", 2},
    };
    for (const Case& c : cases) {
        json r = Simulate(Level(1, 4, {std::string(",,") + c.occupant, "MC,10,SWORD_1,1"}), 1, "");
        const json* o = FindOccupant(r, c.type);
        ASSERT_NE(o, nullptr) << c.occupant;
        // Checked before the read below, because operator[] on a const json must not be given a
        // missing key.
        ASSERT_TRUE(o->contains("level")) << c.occupant << ": " << o->dump();
        EXPECT_EQ((*o)["level"], c.level) << c.occupant;
    }
}

TEST_F(SimulateToolTest, ReportsSkinCodexEntryAndCaptiveAndClosesTheCodexBeforeATap) {
    // The archer opens level 1 and the wizard level 4, so each of the two starts has a codex entry
    // of its own to report.
    const std::string sheet = Level(1, 4, {",,ARCHER,30", "MC,100,SWORD_1,5"}) + Level(2, 4, {"MC,100,SWORD_1,5"}) +
                              Level(3, 4, {"MC,100,SWORD_1,5"}) + Level(4, 4, {"MC,100,WIZARD,5"});
    json first = Simulate(sheet, 1, "");
    EXPECT_EQ(first["skin"], "DEFAULT");
    EXPECT_EQ(first["codex"], "ARCHER") << "the first kind met: top floor first";
    EXPECT_TRUE(first["captive"].is_null());
    EXPECT_EQ(first["popup"], "codex");

    json played = Simulate(sheet, 1, "e0");
    // The same level as above, which opened with the codex popup: the tap is still accepted, so
    // the popup was closed first.
    EXPECT_EQ(played["taps"][0]["accepted"], true) << "the codex is closed as a player would";
    EXPECT_TRUE(played["popup"].is_null());

    // Starts directly on level 4, the one that reports a captive here.
    json captive = Simulate(sheet, 4, "");
    ASSERT_TRUE(captive["captive"].is_object());
    EXPECT_EQ(captive["captive"]["template"], "NPC/MILO");
    EXPECT_EQ(captive["captive"]["thanks"], "NPC_MILO_THANKS");
    EXPECT_EQ(captive["codex"], "WIZARD");
}

TEST_F(SimulateToolTest, TokensAfterAWinStillRun) {
    const std::string sheet = Level(1, 4, {"MC,100,SWORD_1,40"}) + Level(2, 4, {",,SWORD_1,9", "MC,100,SWORD_1,5"});
    // The first e0 wins level 1, w5 leaves time for level 2 to come up, and the last e0 is played
    // there.
    json r = Simulate(sheet, 1, "e0,w5,e0");
    EXPECT_EQ(r["outcome"], "won") << "the first terminal outcome";
    EXPECT_EQ(r["currentLevel"], 2);
    // Waits are listed among the taps as well, so the second e0 has index 2.
    ASSERT_EQ(r["taps"].size(), 3u);
    EXPECT_EQ(r["taps"][2]["accepted"], true) << "the tap on level 2 is played";
    // Level 2 starts the hero at 100 and its bottom enemy pays 5; only the 9 from the upper floor
    // is left.
    EXPECT_EQ(r["hero"]["strength"], 105);
    EXPECT_EQ(Strengths(r["enemyTowers"][0]), (std::vector<int>{9}));
}

TEST_F(SimulateToolTest, NoTapsReportsTheLevelAsBuilt) {
    json r = Simulate(Level(1, 4, {",,ENEMY_SHIELD_1,40", "MC,100,ARCHER,10"}), 1, "");
    EXPECT_EQ(r["outcome"], "playing");
    EXPECT_TRUE(r["taps"].empty());
    EXPECT_EQ(r["hero"]["floorIndex"], 0);
    const json* shield = FindOccupant(r, "ENEMY_SHIELD_1");
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ((*shield)["shield"], 40) << "the shield is set when the floor is placed";
    const json* archer = FindOccupant(r, "ARCHER");
    ASSERT_NE(archer, nullptr);
    EXPECT_EQ((*archer)["sleeping"], false);
}

TEST_F(SimulateToolTest, BadArgumentsAndBadSheets) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run side by side from writing to the
    // same file.
    fs::path sheet = fs::temp_directory_path() / ("ss-sim-bad-" + std::to_string(::getpid()) + ".csv");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(sheet) << Level(1, 4, {"MC,100,sword_1,40"});  // lower case matches no kind
    files.push_back(sheet);
    struct Case {
        std::string sheetPath;
        int level;
        std::string taps;
        // The expected exit code: 1 for a sheet that can be read but holds an unknown kind, 2 for
        // a bad token, a level the sheet does not have or a sheet that cannot be read.
        int code;
    };
    fs::path good = fs::temp_directory_path() / ("ss-sim-good-" + std::to_string(::getpid()) + ".csv");
    std::ofstream(good) << Level(1, 4, {"MC,100,SWORD_1,40"});
    files.push_back(good);
    const Case cases[] = {
        {sheet.string(), 1, "e0", 1},
        {good.string(), 1, "x0", 2},
        {good.string(), 1, "e0.", 2},
        {good.string(), 1, "w-1", 2},
        {good.string(), 2, "", 2},
        {(fs::temp_directory_path() / "no-such-sheet.csv").string(), 1, "", 2},
        {fs::temp_directory_path().string(), 1, "", 2},  // a directory is no sheet
    };
    for (const auto& c : cases) {
        SimulateOptions o;
        o.sheet = c.sheetPath;
        o.level = c.level;
        o.taps = c.taps;
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulate(o, out, err), c.code) << c.sheetPath << " " << c.taps;
        EXPECT_TRUE(out.str().empty()) << "no JSON on a refusal";
        EXPECT_FALSE(err.str().empty()) << "a refusal says why";
        // A directory does exist, so a mere check for the path would let it through; the message
        // must come from the failed read.
        if (c.sheetPath == fs::temp_directory_path().string()) {
            EXPECT_NE(err.str().find("cannot read the sheet"), std::string::npos) << err.str();
        }
    }
}

// The limit is that of 64 bits: 18446744073709551615 fits and one more does not, although both
// have 20 digits, so counting digits is not enough. Signs, leading spaces and trailing letters are
// refused too, forms that the C library's own number parsing would accept or partly read.
TEST(SimulateSeed, OnlyPlainDecimalNumbersThatFit) {
    struct Case {
        const char* text;
        std::optional<uint64_t> seed;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"12abc", std::nullopt},
        {" 12", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSeed(c.text), c.seed) << c.text;
}

// Without --seed a run plays as every other run of its order, whatever random state the process
// is in (a fresh process draws a new one): on level 2 the hero's attack, picked at random, makes
// the lost turn 3.917 or 4.017 s long.
TEST_F(SimulateToolTest, ARunWithoutASeedPlaysAsEveryOtherRunOfItsOrder) {
    // The seed is deliberately left unset; the sheet is the game's own, whose level 2 shows the
    // random choice.
    SimulateOptions o;
    o.sheet = engine::AssetPath("levels/ExcelLevelDesign.csv").string();
    o.level = 2;
    o.taps = "e1,w2";
    std::vector<json> reports;
    // Puts the process into two different random states. A run that drew on them instead of on its
    // own fixed start could differ between the two.
    for (uint64_t before : {1u, 2u}) {
        Utils::Seed(before);
        std::ostringstream out, err;
        ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
        reports.push_back(json::parse(out.str()));
        engine::Engine::Get().Reset();
    }
    // Compares the whole reports, so a difference in timing or events counts as much as one in
    // strength; on failure only the differences are printed.
    EXPECT_TRUE(reports[0] == reports[1]) << json::diff(reports[0], reports[1]).dump(1);
}

// Level 1 is won in one short turn; the turn on level 2 ends only after the archer's shot.
class SimulateStuckTest : public SimulateToolTest {
protected:
    const std::string sheet = Level(1, 4, {"MC,100,SWORD_1,40"}) + Level(2, 4, {",,ARCHER,10", "MC,100,SWORD_1,5"});
    // Writes the fixture's sheet, runs the tool on it and hands back the exit code, with the
    // report in result and the error text in errText. A run that prints no report leaves result
    // null, as parsing an empty text would throw.
    int Run(const std::string& taps, float turnLimit, nlohmann::json& result, std::string& errText,
            const std::string& dataDir = "", int level = 1, const std::string& screenshot = "") {
        namespace fs = std::filesystem;
        fs::path file = fs::temp_directory_path() / ("ss-sim-stuck-" + std::to_string(::getpid()) + ".csv");
        std::ofstream(file) << sheet;
        files.push_back(file);
        SimulateOptions o;
        o.sheet = file.string();
        o.level = level;
        o.taps = taps;
        // A fixed seed keeps the length of the turns the same from run to run, which the tests
        // with a turn limit rely on.
        o.seed = 7;
        o.dataDir = dataDir;
        o.turnLimitSeconds = turnLimit;
        o.screenshot = screenshot;
        std::ostringstream out, err;
        const int code = RunSimulate(o, out, err);
        errText = err.str();
        result = out.str().empty() ? json() : json::parse(out.str());
        return code;
    }
};

TEST_F(SimulateStuckTest, TheFirstStuckTurnIsReportedWhateverCameBefore) {
    json r;
    std::string err;
    ASSERT_EQ(Run("e0,w5,e0", 120.f, r, err), 0) << err;
    EXPECT_EQ(r["outcome"], "won");
    EXPECT_TRUE(r["stuckAt"].is_null());

    // A limit between the two turns' lengths: the win still counts, the later turn is stuck.
    ASSERT_EQ(Run("e0,w5,e0", 2.2f, r, err), kExitStuck);
    EXPECT_EQ(r["outcome"], "stuck") << "not the earlier win";
    // The index counts from 0 over all tokens, waits included, while the message below counts from
    // 1: the same e0 is index 2 here and tap 3 there.
    EXPECT_EQ(r["stuckAt"], 2);
    EXPECT_EQ(r["currentLevel"], 2);
    EXPECT_NE(err.find("tap 3 (e0) did not end"), std::string::npos) << err;
}

TEST_F(SimulateStuckTest, ASavePastTheSheetsEndStillPlaysTheLevelAsked) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("ss-sim-past-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The save names level 60, while the sheet has two levels.
    std::ofstream(dir / "prefs.json") << R"({"HighestLevel": 60, "level": 60})";
    json r;
    std::string err;
    const int code = Run("", 120.f, r, err, dir.string(), 2);
    // The store is taken off the directory before that is deleted, and both happen before the
    // assertion, so a failed run leaves nothing behind.
    engine::PreferenceStore::Get().CloseToMemory();
    fs::remove_all(dir);
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(r["outcome"], "playing");
    EXPECT_EQ(r["currentLevel"], 2);
    ASSERT_EQ(r["enemyTowers"].size(), 1u);
    // Floors are listed from the bottom up: the sword of 5 first, then the archer of 10 above it.
    EXPECT_EQ(Strengths(r["enemyTowers"][0]), (std::vector<int>{5, 10}));
}

TEST_F(SimulateStuckTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    namespace fs = std::filesystem;
    json r;
    std::string err;
    // The directory is never created, so the picture cannot be written there.
    const fs::path missing = fs::temp_directory_path() / "ss-no-such-dir" / "frame.png";
    // Unlike a refused argument, this failure comes with a report: the level was built, and only
    // the picture is missing.
    EXPECT_EQ(Run("", 120.f, r, err, "", 1, missing.string()), kExitFailed);
    EXPECT_EQ(r["outcome"], "playing") << "the state is still reported";
    EXPECT_NE(err.find("could not write the screenshot"), std::string::npos) << err;
}

TEST_F(SimulateToolTest, HelpDocumentsTokensAndFields) {
    // Runs the built game itself and reads its standard output; pclose as the deleter ends the
    // pipe even when an assertion leaves the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(SS_GAME_EXE " simulate --help", "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string text;
    // Longer lines arrive in pieces and are joined in text, so the search below is not hurt by
    // where they were cut.
    char buf[512];
    while (fgets(buf, sizeof buf, pipe.get())) text += buf;
    for (const char* needle : {"p<i>", "e<k>.<i>", "w<s>", "floorIndex", "strengthFromBlood", "effects", "simSeconds",
                               "coming_soon", "stuck"})
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
}

TEST_F(SimulateToolTest, ReportsEveryEventHoweverSmallTheSessionsRecordIs) {
    // The game keeps only its latest events; a long simulate run must still list them all.
    const size_t sessionLimit = 8;
    AnalyticsLog::SetKeptEvents(sessionLimit);
    const std::string sheet = Level(1, 4, {",,SWORD_1,5", "MC,100,SWORD_1,5"}) + Level(2, 4, {",,SWORD_1,5", "MC,100,SWORD_1,5"});
    // Two kills win level 1 and the third takes one of the two enemies of level 2, so that level
    // is entered but not won.
    json r = Simulate(sheet, 1, "e0,w6,e0,w6,e0,w6");
    // Read before the default goes back in, and the default goes back before the assertions, so a
    // failing one cannot leave the small limit to later tests.
    const size_t limitAfter = AnalyticsLog::KeptEvents();
    AnalyticsLog::SetKeptEvents(AnalyticsLog::kKeptEvents);
    ASSERT_GT(r["events"].size(), sessionLimit) << r["events"].dump();
    // The oldest event would be the first to go if the limit of 8 held during the run.
    EXPECT_EQ(r["events"][0]["name"], "d0_level1_enter") << "the first event of the run is kept";
    EXPECT_EQ(r["events"].back()["name"], "level_2_enter");
    EXPECT_EQ(limitAfter, sessionLimit) << "the session's own limit is back after the run";
}

}  // namespace

// A run nobody sees (no picture, no layout, no observer) skips what only places the drawing;
// any run that shows or measures the screen is watched, and the engine is watched again after
// every run, whatever it was.
TEST_F(SimulateToolTest, OnlyRunsThatShowOrMeasureTheScreenAreWatchedAndEveryRunEndsWatched) {
    const std::string sheet = Level(1, 4, {",,SWORD_1,10", "MC,100,SWORD_1,10"});
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("ss-sim-watched-" + std::to_string(::getpid()) + ".csv");
    std::ofstream(file) << sheet;
    files.push_back(file);
    const fs::path picture = fs::temp_directory_path() / ("ss-sim-watched-" + std::to_string(::getpid()) + ".png");
    files.push_back(picture);
    struct Case {
        const char* what;
        bool screenshot, layout, observe;
        // What the run should be: true as soon as one of the three requests is made.
        bool watched;
    } cases[] = {{"nothing asked of the screen", false, false, false, false},
                 {"a screenshot", true, false, false, true},
                 {"the layout report", false, true, false, true},
                 {"an observer of the moments", false, false, true, true}};
    for (const Case& c : cases) {
        // Starts from the opposite of what is expected, so a run that leaves the state alone fails
        // in each case.
        engine::Engine::Get().SetWatched(!c.watched);  // what came before must not matter
        SimulateOptions o;
        o.sheet = file.string();
        o.level = 1;
        o.taps = "e0";
        o.seed = 7;
        if (c.screenshot) o.screenshot = picture.string();
        o.layout = c.layout;
        // The observer does nothing; having one is enough to make the run watched.
        if (c.observe) o.observe = [](size_t, SimulateOptions::Moment) {};
        std::vector<bool> seen;
        // Samples the state during the run, after a token has been played, since the end of the
        // run sets it back.
        o.afterToken = [&seen](size_t) { seen.push_back(engine::Engine::Get().Watched()); };
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulate(o, out, err), 0) << c.what << ": " << err.str();
        // One token means one sample, so this also checks that the hook ran exactly once.
        EXPECT_EQ(seen, std::vector<bool>{c.watched}) << c.what;
        EXPECT_TRUE(engine::Engine::Get().Watched()) << c.what << ": watched again after the run";
    }
}

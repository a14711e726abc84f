// The simulate tool: waits, per-kind state, continuing after a win, and its bad-input answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "support/SimHarness.h"

using nlohmann::json;

namespace {

class SimulateToolTest : public SimTest {
protected:
    static const json* FindOccupant(const json& r, const std::string& type) {
        for (auto& t : r["enemyTowers"])
            for (auto& f : t["floors"])
                for (auto& o : f["occupants"])
                    if (o["type"] == type) return &o;
        return nullptr;
    }
};

TEST_F(SimulateToolTest, VampireBitesASecondAfterArrivingAndDoublesWithTheBlood) {
    const std::string sheet = Level(1, 4, {",,VAMPIRE_1,120", "MC,500,SWORD_1,10"});
    json r = Simulate(sheet, 1, "e0,w2");
    EXPECT_EQ(r["hero"]["strength"], 390) << "510 after the kill, less the bite of 120";
    const json* vampire = FindOccupant(r, "VAMPIRE_1");
    ASSERT_NE(vampire, nullptr);
    EXPECT_EQ((*vampire)["strength"], 240);
    EXPECT_EQ((*vampire)["strengthFromBlood"], 120);
}

TEST_F(SimulateToolTest, PetHatchesAtATenthAndFollowsTheHerosGains) {
    const std::string sheet = Level(1, 4, {",,SWORD_1,500", "PET_DRAGON_1,1,,", "MC,95,SWORD_1,30"});
    json hatched = Simulate(sheet, 1, "p1,w1");
    ASSERT_TRUE(hatched["hero"]["pet"].is_object());
    EXPECT_EQ(hatched["hero"]["pet"]["strength"], 9);
    // The pet's 9 leave the sword at 21; the hero kills it and earns its worth of 30.
    json grown = Simulate(sheet, 1, "p1,w1,e0,w1");
    EXPECT_EQ(grown["hero"]["strength"], 125);
    EXPECT_EQ(grown["hero"]["pet"]["strength"], 12);
}

TEST_F(SimulateToolTest, BeePoisonTicksOncePerTurn) {
    const std::string sheet = Level(1, 4, {",,BEE,100", ",,SWORD_1,10", "MC,1000,SWORD_1,10"});
    json first = Simulate(sheet, 1, "e0,w2");
    EXPECT_EQ(first["hero"]["strength"], 910) << "1010 less the sting of 100; no poison yet";
    ASSERT_EQ(first["hero"]["effects"].size(), 1u);
    EXPECT_EQ(first["hero"]["effects"][0]["type"], "BEE");
    json second = Simulate(sheet, 1, "e0,w2,e0,w2");
    EXPECT_EQ(second["hero"]["strength"], 810) << "+10, poison -10, sting -100";
    EXPECT_EQ(second["hero"]["effects"].size(), 1u) << "one record per bee";
}

TEST_F(SimulateToolTest, TokensAfterAWinStillRun) {
    const std::string sheet = Level(1, 4, {"MC,100,SWORD_1,40"}) + Level(2, 4, {",,SWORD_1,9", "MC,100,SWORD_1,5"});
    json r = Simulate(sheet, 1, "e0,w5,e0");
    EXPECT_EQ(r["outcome"], "won") << "the first terminal outcome";
    EXPECT_EQ(r["currentLevel"], 2);
    ASSERT_EQ(r["taps"].size(), 3u);
    EXPECT_EQ(r["taps"][2]["accepted"], true) << "the tap on level 2 is played";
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
    fs::path sheet = fs::temp_directory_path() / ("ss-sim-bad-" + std::to_string(::getpid()) + ".csv");
    std::ofstream(sheet) << Level(1, 4, {"MC,100,sword_1,40"});  // lower case matches no kind
    files.push_back(sheet);
    struct Case {
        std::string sheetPath;
        int level;
        std::string taps;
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
    }
}

TEST_F(SimulateToolTest, HelpDocumentsTokensAndFields) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(SS_GAME_EXE " simulate --help", "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string text;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe.get())) text += buf;
    for (const char* needle : {"p<i>", "e<k>.<i>", "w<s>", "floorIndex", "strengthFromBlood", "effects", "simSeconds",
                               "coming_soon", "stuck"})
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
}

}  // namespace

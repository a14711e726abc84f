/*
 * Runs a LevelController inside the engine fixture and checks what it loads, stores and announces.
 * A test first fills the static level list and writes saved progress to the PreferenceStore, then
 * starts the controller, since start-up reads both within the first frame. Callbacks wired by the
 * fixture record loads, panel calls and level changes in plain members, which the tests compare
 * with the stored keys. The level list and the preferences are process-wide, so the fixture clears
 * or restores them around each test.
 */
#include "level/LevelController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/PreferenceStore.h"
#include "level/SheetText.h"
#include "support/EngineFixture.h"

namespace {

class LevelControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PreferenceStore::Get().DeleteAll();
        // The list is a static shared by the whole test binary. It is copied here and put back in
        // TearDown, or the levels made by one test would still be there for the next.
        saved_ = LevelController::levelDatas;
    }
    void TearDown() override {
        LevelController::levelDatas = saved_;
        EngineTest::TearDown();
    }

    // Levels whose hero strength is their number, so a loaded level can be told apart.
    static void MakeLevels(int count) {
        LevelController::levelDatas.clear();
        for (int i = 1; i <= count; ++i) {
            LevelData level;
            // Level numbers start at 1 and list indexes at 0: level 5 sits at index 4 and carries
            // strength 5.
            level.myTowerData.strength = i;
            LevelController::levelDatas.push_back(level);
        }
    }

    // A controller in the scene, started by the first frame.
    LevelController* StartController(int startLevel = -1) {
        auto* node = engine::Node::Create("LevelController");
        auto* controller = node->AddComponent<LevelController>();
        // All fields and callbacks are set before the frame runs, because start-up already loads a
        // level and calls them.
        controller->startLevel = startLevel;
        controller->loadNewLevel = [this, ref = engine::Ref<LevelController>(controller)] {
            if (auto* c = ref.Get()) {
                const LevelData* data = c->GetCurrentLevelData();
                // A load with no data behind it is recorded as -1. MakeLevels never produces that
                // strength, so an out-of-range load shows up in the comparison.
                loaded.push_back(data ? data->myTowerData.strength : -1);
            }
        };
        controller->showComingSoonPanel = [this] { ++comingSoon; };
        controller->levelText = [this](int level) { shownLevel = level; };
        controller->onNewLevel.push_back([this](int level) { newLevels.push_back(level); });
        RunFrames(1);
        return controller;
    }

    // The default -99 marks a key that was never written; no test stores it, not even the one that
    // saves -5.
    static int Stored(const char* key) { return engine::PreferenceStore::Get().GetInt(key, -99); }
    static void Store(const char* key, int value) { engine::PreferenceStore::Get().SetInt(key, value); }

    std::vector<int> loaded;  // level numbers as seen by level setup
    std::vector<int> newLevels;
    int comingSoon = 0;
    int shownLevel = 0;

private:
    std::vector<LevelData> saved_;
};

// In these rows the start level is the largest of the saved level, the saved highest, startLevel
// and 1. Level 8 with highest 5 gives 8, and both keys are then stored as 8. If the result is past
// the list, as 21 of 20 or 1 of 0, the coming-soon panel appears and nothing is loaded.
TEST_F(LevelControllerTest, StartUpResumesAtTheHighestLevel) {
    struct Case {
        const char* what;
        int total;
        std::optional<int> level, highest;
        int startLevel;
        int current, storedHighest;
        bool showsComingSoon;
    } cases[] = {
        {"fresh install", 20, {}, {}, -1, 1, 1, false},
        {"resume", 20, 4, 4, -1, 4, 4, false},
        {"a higher last-played level raises the highest", 20, 8, 5, -1, 8, 8, false},
        {"startLevel above the highest wins", 20, 3, 3, 7, 7, 7, false},
        {"startLevel below the highest does not", 20, 3, 3, 2, 3, 3, false},
        {"past the last level", 20, 21, 21, -1, 21, 21, true},
        {"empty level list", 0, {}, {}, -1, 1, 1, true},
        {"a hand-edited save below level 1", 20, -5, -5, -1, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each row clears the engine, the preferences and
        // the recorded calls itself. Without that a row would also count the loads of the rows
        // before it.
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().DeleteAll();
        loaded.clear();
        comingSoon = 0;
        MakeLevels(c.total);
        // An empty optional leaves the key absent, which is how a fresh install looks.
        if (c.level) Store("level", *c.level);
        if (c.highest) Store("HighestLevel", *c.highest);

        LevelController* controller = StartController(c.startLevel);
        EXPECT_EQ(controller->totalLevel, c.total);
        EXPECT_EQ(controller->CurrentLevel(), c.current);
        EXPECT_EQ(shownLevel, c.current);
        EXPECT_EQ(Stored("level"), c.current);
        EXPECT_EQ(Stored("HighestLevel"), c.storedHighest);
        EXPECT_EQ(comingSoon, c.showsComingSoon ? 1 : 0);
        EXPECT_EQ(loaded, c.showsComingSoon ? std::vector<int>{} : std::vector<int>{c.current});
    }
}

TEST_F(LevelControllerTest, WinningFiveOfTwentyAdvancesAndTells) {
    MakeLevels(20);
    // Only the highest level is saved here; start-up still picks 5 although "level" is absent.
    Store("HighestLevel", 5);
    LevelController* controller = StartController();
    ASSERT_EQ(controller->CurrentLevel(), 5);
    EXPECT_TRUE(controller->CanNextLevel());

    controller->NextLevel();
    EXPECT_EQ(Stored("level"), 6);
    EXPECT_EQ(Stored("HighestLevel"), 6);
    // Start-up loads level 5 without telling the listeners, so this list holds just the 6, while
    // `loaded` holds both.
    EXPECT_EQ(newLevels, std::vector<int>{6});
    EXPECT_EQ(loaded, (std::vector<int>{5, 6}));
    EXPECT_EQ(shownLevel, 6);
}

// NextLevel on level 20 of 20 changes nothing. OnShowComingSoon is what moves both keys to 21, one
// past the list, and that value makes the next start show the panel instead of loading level 20
// again.
TEST_F(LevelControllerTest, LastLevelThenComingSoonOnTheNextStart) {
    MakeLevels(20);
    Store("HighestLevel", 20);
    LevelController* controller = StartController();
    EXPECT_FALSE(controller->CanNextLevel());
    controller->NextLevel();  // nothing past the last level outside random replay
    EXPECT_EQ(controller->CurrentLevel(), 20);
    EXPECT_EQ(loaded, std::vector<int>{20});
    EXPECT_TRUE(newLevels.empty());

    controller->OnShowComingSoon();
    EXPECT_EQ(Stored("HighestLevel"), 21);
    EXPECT_EQ(Stored("level"), 21);

    // Resetting the engine but keeping the preferences stands for closing and reopening the game.
    engine::Engine::Get().Reset();
    loaded.clear();
    StartController();
    EXPECT_EQ(comingSoon, 1);
    EXPECT_TRUE(loaded.empty());
}

// With 25 levels the pool is 10 to 24, which is 15 levels. PlayARandomLevel draws the first and 14
// calls of NextLevel draw the rest; sorting the draws removes their random order, so a repeated or
// absent level breaks the comparison.
TEST_F(LevelControllerTest, RandomReplayDrawsTenToTheSecondLastOnceEach) {
    MakeLevels(25);
    // Starting past the end loads nothing, so `loaded` holds the random draws alone.
    Store("HighestLevel", 26);
    LevelController* controller = StartController();
    ASSERT_EQ(comingSoon, 1);

    controller->PlayARandomLevel();
    EXPECT_TRUE(controller->isPlayRandomLevel);
    for (int i = 0; i < 14; ++i) controller->NextLevel();
    ASSERT_EQ(loaded.size(), 15u);
    std::vector<int> firstRound = loaded;
    std::sort(firstRound.begin(), firstRound.end());
    std::vector<int> expected;
    for (int level = 10; level <= 24; ++level) expected.push_back(level);
    EXPECT_EQ(firstRound, expected);

    // The pool refills once drawn dry.
    controller->NextLevel();
    ASSERT_EQ(loaded.size(), 16u);
    EXPECT_GE(loaded.back(), 10);
    EXPECT_LE(loaded.back(), 24);

    // Replay updates the last-played level but leaves the highest level alone and tells no
    // listener, so it does not count as progress.
    EXPECT_EQ(Stored("HighestLevel"), 26);
    EXPECT_TRUE(newLevels.empty());
    EXPECT_EQ(Stored("level"), loaded.back());
}

// The pool runs from 10 to the total minus 1. Eleven levels leave just level 10, which makes the
// draw predictable; ten levels leave nothing, so the call must log a warning and keep the current
// level at total + 1.
TEST_F(LevelControllerTest, RandomReplayNeedsElevenLevels) {
    struct Case {
        int total;
        bool starts;
    } cases[] = {{0, false}, {10, false}, {11, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().DeleteAll();
        loaded.clear();
        MakeLevels(c.total);
        Store("HighestLevel", c.total + 1);
        LevelController* controller = StartController();
        // Created after start-up, so that the warning looked for below comes from
        // PlayARandomLevel.
        engine::Log::Capture capture;
        controller->PlayARandomLevel();
        EXPECT_EQ(controller->isPlayRandomLevel, c.starts);
        EXPECT_EQ(loaded, c.starts ? std::vector<int>{10} : std::vector<int>{});
        EXPECT_EQ(controller->CurrentLevel(), c.starts ? 10 : c.total + 1);
        bool warned = std::any_of(capture.Lines().begin(), capture.Lines().end(),
                                  [](const auto& line) { return line.level == spdlog::level::warn; });
        EXPECT_EQ(warned, !c.starts);
    }
}

// Twelve levels give a pool of 10 and 11, and two draws empty it. After the list shrinks to 5 the
// refill range is empty too, so NextLevel must return without a load.
TEST_F(LevelControllerTest, ShrunkListDuringRandomReplayDoesNotCrash) {
    MakeLevels(12);
    Store("HighestLevel", 13);
    LevelController* controller = StartController();
    controller->PlayARandomLevel();
    controller->NextLevel();  // draws the other of 10, 11
    ASSERT_EQ(loaded.size(), 2u);
    // A design reload leaves too few levels for a pool.
    MakeLevels(5);
    // The controller has its own count, which MakeLevels does not touch.
    controller->totalLevel = 5;
    controller->NextLevel();
    EXPECT_EQ(loaded.size(), 2u);
}

// Levels 1 and 3 are the two ends of a three-level list. SetCurrentLevel takes numbers outside it
// as well, and the lookup answers those with null.
TEST_F(LevelControllerTest, CurrentLevelDataOnlyInRange) {
    MakeLevels(3);
    LevelController* controller = StartController();
    for (int level : {1, 3}) {
        controller->SetCurrentLevel(level);
        ASSERT_NE(controller->GetCurrentLevelData(), nullptr);
        EXPECT_EQ(controller->GetCurrentLevelData()->myTowerData.strength, level);
    }
    for (int level : {0, 4, -1}) {
        controller->SetCurrentLevel(level);
        EXPECT_EQ(controller->GetCurrentLevelData(), nullptr) << level;
    }
}

TEST_F(LevelControllerTest, FailedSheetNeverReplacesTheList) {
    MakeLevels(4);
    std::string error;
    CollectedParseLog log;
    // Kind names in occupant cells are case-sensitive, so "sword_1" fails the whole sheet and the
    // four old levels stay. The same block with "SWORD_1" parses and replaces all four with its
    // single level.
    std::string broken = sheet::Block(1, 4, {{"MC", "1", "sword_1", "1"}});
    EXPECT_FALSE(LevelController::ReplaceLevelDatas(broken, &log, &error));
    EXPECT_EQ(LevelController::levelDatas.size(), 4u);
    EXPECT_NE(error.find("level 1"), std::string::npos);
    EXPECT_EQ(log.lines.size(), 1u);

    EXPECT_TRUE(LevelController::ReplaceLevelDatas(sheet::Block(1, 4, {{"MC", "1", "SWORD_1", "1"}})));
    ASSERT_EQ(LevelController::levelDatas.size(), 1u);
    EXPECT_EQ(LevelController::levelDatas[0].myTowerData.strength, 1);
}

}  // namespace

// Design mode on the real battle scene: the hidden button, the level jump, the access code,
// the reload from a local HTTP server started here, and the watched local sheet.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "battle/BattleLayout.h"
#include "battle/BattleScene.h"
#include "battle/CheatController.h"
#include "battle/DesignSheet.h"
#include "battle/GameController.h"
#include "battle/LogCanvas.h"
#include "battle/MainMenuScene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/PreferenceStore.h"
#include "engine/audio/Audio.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/UIText.h"
#include "foundation/BuildSettings.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "level/LevelController.h"
#include "presentation/PopupSetting.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"
#include "support/SimHarness.h"
#include "world/Entity.h"
#include "world/Floor.h"
#include "world/Tower.h"

namespace {

// The first enemy's strength tells the sheet and the level apart: 5 and 6 here, 7, 8 and 9 in the
// three-level sheet. A reload or a jump is therefore checked by reading one number.
const std::string kTwoLevels = Level(1, 4, {"MC,10,SWORD_1,5"}) + Level(2, 4, {"MC,10,SWORD_1,6"});
const std::string kThreeLevels =
    Level(1, 4, {"MC,10,SWORD_1,7"}) + Level(2, 4, {"MC,10,SWORD_1,8"}) + Level(3, 4, {"MC,10,SWORD_1,9"});
const std::string kDocument(44, 'a');
const std::string kCode = "4321";

// Runs the battle scene with a configured access code and document id. Design mode, the sheet's
// source and its limits are statics that outlive a scene, so SetUp and TearDown put them back by
// hand; otherwise one test's design mode or server would leak into the next.
class DesignModeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MainMenuScene::isDesigningLevel = false;
        CheatController::commandLineSheet.clear();
        BuildSettings::SetForTests({{"design.accessCode", kCode}, {"design.documentId", kDocument}});
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(kTwoLevels));
        KnowEveryEnemy();
    }
    // The codex has introduced every kind: no popup covers the battle.
    static void KnowEveryEnemy() {
        PPrefWrapper::SetString(GameConstant::PPrefKey::ShowedEnemyInfo,
                                "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]");
    }
    // Downloads are cancelled before the server goes, and the server before the engine, so nothing
    // is left waiting on a part already gone. Then the statics return to their usual values, a 20
    // second timeout and a cap of 16 << 20, or 16777216, bytes.
    void TearDown() override {
        engine::HttpClient::Get().CancelAll();
        server.reset();
        EngineTest::TearDown();
        MainMenuScene::isDesigningLevel = false;
        MainMenuScene::designSheetServer.clear();
        MainMenuScene::sheetTotalTimeoutMs = 20000;
        MainMenuScene::sheetMaxBytes = size_t{16} << 20;
        CheatController::commandLineSheet.clear();
        BuildSettings::SetForTests(nlohmann::json::object());
        LevelController::levelDatas.clear();
        if (!sheetFile.empty()) std::filesystem::remove(sheetFile);
    }
    CheatController* StartBattle(int level = 1) {
        BattleSceneOptions options;
        options.startLevel = level;
        BuildBattleScene(options);
        RunFor(BattleSceneOptions::kOverviewSeconds);
        cheat = engine::Scene::Current().FindComponent<CheatController>();
        return cheat.Get();
    }
    static GameController* Gc() { return GameController::Instance(); }
    static LevelController* Lc() { return LevelController::Instance(); }
    // Reads the ground floor of the nearest enemy tower. A missing tower, floor or enemy gives -1,
    // so a half-built level fails a comparison and does not crash the test.
    static int FirstEnemyStrength() {
        Tower* t = Gc()->EnemyTowers().empty() ? nullptr : Gc()->EnemyTowers().front().Get();
        Floor* f = t ? t->GetFloor(0) : nullptr;
        Entity* e = f ? f->FirstEnemy() : nullptr;
        return e ? e->strength : -1;
    }
    std::vector<std::string> LogLines() {
        auto* c = cheat.Get();
        return c && c->logCanvas.Get() ? c->logCanvas.Get()->Lines() : std::vector<std::string>{};
    }
    // Matches the start of a line, because the log's messages may go on with details such as the
    // level, tower and row.
    bool LogHas(const std::string& prefix) {
        for (const auto& l : LogLines())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    void Unlock() {
        cheat.Get()->SelectField(CheatController::Field::Code);
        for (char c : kCode) cheat.Get()->Type(c);
        cheat.Get()->OnConfirmPassword();
    }
    // Frames run while the download's worker works in real time.
    static bool WaitReal(const std::function<bool()>& done, float seconds, int* frames = nullptr) {
        // The deadline is on the real clock, since simulated frames pass faster than a network
        // worker can answer. The short sleep in the loop gives that worker time to run.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine::Engine::Get().RunFrames(1);
            if (frames) ++*frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more after the loop, so a condition that came true in the last frame before
        // the deadline still counts.
        return done();
    }
    // Answers the document's export path with the given body and status, and points the game at
    // this server. A status of 0 is no HTTP code: it makes the handler hold the request until it
    // is released, as a stalled server would.
    void ServeSheet(const std::string& body, int status = 200) {
        server = std::make_unique<LocalHttpServer>();
        LocalHttpServer* s = server.get();
        // The handler runs after this function has returned, so it holds its own copy of the body.
        // The server pointer stays good because the fixture owns the server.
        s->http.Get("/spreadsheets/d/" + kDocument + "/export", [s, body, status](const httplib::Request& rq, httplib::Response& r) {
            if (rq.get_param_value("format") != "csv") {
                r.status = 400;
                return;
            }
            if (status == 0) {
                s->StallUntilReleased();
                return;
            }
            r.status = status;
            r.set_content(body, "text/csv");
        });
        s->Start();
        MainMenuScene::designSheetServer = "http://127.0.0.1:" + std::to_string(s->Port());
    }

    engine::Ref<CheatController> cheat;
    std::unique_ptr<LocalHttpServer> server;
    std::filesystem::path sheetFile;
    NoSynthesis noSynthesis;
};

// Five presses have four gaps between them. At 0.3 s the fifth comes after 1.2 s, inside the
// two-second window; at 0.6 s it comes after 2.4 s, when the first press has already been
// forgotten.
TEST_F(DesignModeTest, FiveQuickPressesOnTheHiddenButtonOpenThePanel) {
    struct Case { const char* what; float gap; bool opens; };
    const Case cases[] = {
        {"five presses in 1.2 s", 0.3f, true},
        {"five presses over 2.4 s: the first press's reset comes first", 0.6f, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh engine and an in-memory preference store, so the known
        // enemies and the levels have to be set again before the battle is built.
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        KnowEveryEnemy();
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(kTwoLevels));
        CheatController* ch = StartBattle();
        ASSERT_NE(ch, nullptr);
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(ch->IsPanelOpen()) << c.what << ", press " << i;
            engine::Input::Tap({126.f, 56.f});  // the HUD's hidden button, through the interface
            RunFrames(1);
            // There is no wait after the fifth press, so the panel is judged right after it and
            // not once the window has run out.
            if (i < 4) RunFor(c.gap);
        }
        EXPECT_EQ(ch->IsPanelOpen(), c.opens) << c.what;
        EXPECT_EQ(Gc()->AcceptedTaps(), 0) << "presses on the interface never reach a floor";
    }
}

// Every level load kills the battle's tweens; the press counter's resets must outlive it, or the
// count stays past five and the panel never opens again.
TEST_F(DesignModeTest, ThePanelOpensAgainAfterAQuickLevelJump) {
    CheatController* ch = StartBattle();
    auto fivePresses = [this] {
        for (int i = 0; i < 5; ++i) {
            engine::Input::Tap({126.f, 56.f});
            RunFrames(1);
        }
    };
    fivePresses();
    ASSERT_TRUE(ch->IsPanelOpen());
    ch->SetLevelText("2");
    ch->OnConfirmLevel();  // within the presses' two seconds
    // Waits past the window of the last press as well, so a count that is not zero would mean that
    // a reset was lost in the level load.
    RunFor(CheatController::kPressWindowSeconds + 0.5f);
    EXPECT_EQ(ch->PressCount(), 0) << "the presses before the jump are forgotten";
    fivePresses();
    EXPECT_TRUE(ch->IsPanelOpen());
}

// The panel is a popup for the keyboard too: keys play nothing under it, Esc closes it.
TEST_F(DesignModeTest, KeysStopAtThePanelAndEscapeClosesIt) {
    CheatController* ch = StartBattle();
    ch->OpenPanel();
    RunFrames(1);
    auto press = [this](engine::Key k) {
        engine::KeyEvent e;
        e.key = k;
        engine::Input::PushKey(e);
        RunFrames(1);
    };
    // These keys would play or restart the battle if they got through, which is why both the tap
    // count and IsRestarting are checked afterwards.
    for (engine::Key k : {engine::Key::Up, engine::Key::Enter, engine::Key::Space, engine::Key::R}) press(k);
    EXPECT_EQ(Gc()->AcceptedTaps(), 0);
    EXPECT_FALSE(Gc()->IsRestarting());
    press(engine::Key::Escape);
    EXPECT_FALSE(ch->IsPanelOpen());
    EXPECT_FALSE(Gc()->Screens().popupSetting.Get()->IsShown()) << "the same Esc did not open the settings";
}

TEST_F(DesignModeTest, LevelJumpReadsClampsAndLoads) {
    CheatController* ch = StartBattle();
    struct Case { const char* typed; int level; };
    // A level below the range becomes 1, one above it the last level, and an empty field reads as
    // 1. Starting from level 1 the cases go to 2, 1, 2 and 1, so each of them has to load a
    // different level.
    const Case cases[] = {{"2", 2}, {"0", 1}, {"99", 2}, {"", 1}};
    for (const auto& c : cases) {
        ch->OpenPanel();
        ch->SetLevelText(c.typed);
        ch->OnConfirmLevel();
        EXPECT_FALSE(ch->IsPanelOpen()) << c.typed;
        EXPECT_EQ(Lc()->CurrentLevel(), c.level) << "typed '" << c.typed << "'";
        RunFor(0.5f);
        EXPECT_EQ(FirstEnemyStrength(), c.level == 2 ? 6 : 5) << "level " << c.level << " was built";
    }
    EXPECT_FALSE(MainMenuScene::isDesigningLevel) << "the jump needs no code";
}

TEST_F(DesignModeTest, TheAccessCodeUnlocksDesignModeAndIsNeverLogged) {
    // Opened before the battle is built, so lines logged at the start are searched for the code
    // along with the later ones.
    engine::Log::Capture logged;
    CheatController* ch = StartBattle();
    ch->OpenPanel();
    ch->SelectField(CheatController::Field::Code);
    for (char c : std::string("1234")) ch->Type(c);
    ch->OnConfirmPassword();
    EXPECT_FALSE(MainMenuScene::isDesigningLevel) << "a wrong code does nothing";
    EXPECT_TRUE(ch->IsPanelOpen());
    EXPECT_EQ(ch->passWordText.Get()->text.find('4'), std::string::npos) << "the field shows dots, never digits";

    Unlock();
    EXPECT_TRUE(MainMenuScene::isDesigningLevel);
    EXPECT_FALSE(ch->IsPanelOpen());
    EXPECT_FALSE(ch->passwordRow.Get()->ActiveSelf());
    EXPECT_TRUE(ch->designingPopup.Get()->ActiveSelf());
    // An exact comparison: one line after unlocking also means that the wrong code before it left
    // nothing in the log.
    EXPECT_EQ(LogLines(), std::vector<std::string>{CheatController::kDesignModeActive});
    for (const auto& line : logged.Lines()) EXPECT_EQ(line.text.find(kCode), std::string::npos) << line.text;

    ch->logCanvas.Get()->ShowLog("x");
    Gc()->Screens().OnClearLogButtonClick();
    RunFrames(1);
    EXPECT_TRUE(LogLines().empty());
}

// The log and its buttons sit in the band below the towers: a designer sees and taps every floor.
TEST_F(DesignModeTest, TheLogAndItsButtonsCoverNoFloor) {
    // Eight floors here and the hero's row below them make nine, tall enough for the camera to
    // zoom out, which changes where the floors lie on the screen.
    std::vector<std::string> tall(8, ",,SWORD_1,3");
    tall.push_back("MC,10,SWORD_1,5");
    struct Case { const char* what; std::string sheet; };
    const Case cases[] = {{"a two-floor level", Level(1, 4, {",,SWORD_1,9", "MC,10,SWORD_1,5"})},
                          {"a nine-floor tower (zoomed out)", Level(1, 4, tall)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        KnowEveryEnemy();
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(c.sheet));
        ASSERT_NE(StartBattle(), nullptr);
        Unlock();
        LogCanvas* log = cheat.Get()->logCanvas.Get();
        for (int i = 0; i < 6; ++i)
            log->ShowLog("Something gone wrong, level " + std::to_string(i + 1) +
                         ", tower 1, row 3, enemy type SWORDX_1, power 1x5, ");
        RunFor(1.f);
        BattleLayout layout = BattleLayout::Capture();
        int floors = 0;
        for (const auto& f : layout.floors) {
            if (!f.playable) continue;
            ++floors;
            for (const auto& h : layout.hud)
                EXPECT_FALSE(BattleLayout::Overlap(f.rect, h))
                    << "floor " << f.index << " of tower " << f.tower << " at y " << f.rect.y << ".." << f.rect.y + f.rect.h
                    << " is under the interface rect at (" << h.x << ", " << h.y << ") " << h.w << "x" << h.h;
        }
        // Guards the loops above: with no playable floor in the layout they would check nothing
        // and still pass.
        EXPECT_GE(floors, 3);
        // The lines stack without touching, the newest in view at the bottom of the strip.
        std::vector<engine::Rect> lines = log->LineRects();
        ASSERT_GE(lines.size(), 7u) << "DesignModeActive and the six above";
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].y, lines[i - 1].y + lines[i - 1].h - 0.5f) << i;
        const engine::Rect strip = LogCanvas::kRect;
        EXPECT_TRUE(BattleLayout::Inside(lines.back(), strip)) << "newest line at y " << lines.back().y;
        // Screen y grows downwards, so a smaller y than the strip's top means that the line has
        // left it upwards.
        EXPECT_LT(lines.front().y, strip.y) << "the oldest have scrolled up out of the strip";

        // A drag down the strip reads back to the oldest; no floor took the drag.
        using T = engine::PointerEvent::Type;
        const float x = strip.x + 60.f;
        // The pointer goes down 10 below the strip's top and moves in ten steps of 60, ending at
        // 10 + 600 = 610, where it is let go. That is far enough to bring the first line back.
        engine::Input::Push({T::Down, {x, strip.y + 10.f}});
        RunFrames(1);
        for (int i = 1; i <= 10; ++i) {
            engine::Input::Push({T::Move, {x, strip.y + 10.f + 60.f * float(i)}});
            RunFrames(1);
        }
        engine::Input::Push({T::Up, {x, strip.y + 610.f}});
        RunFrames(2);
        lines = log->LineRects();
        EXPECT_GE(lines.front().y, strip.y - 0.5f) << "the oldest line is back in view";
        EXPECT_EQ(Gc()->AcceptedTaps(), 0);
    }
}

TEST_F(DesignModeTest, WithoutAConfiguredCodeNothingUnlocks) {
    // Replaces the settings from SetUp with a set that has no access code. Empty input would equal
    // an empty setting in a plain comparison, so a missing code has to be refused as such.
    BuildSettings::SetForTests({{"design.documentId", kDocument}});
    CheatController* ch = StartBattle();
    ch->OpenPanel();
    ch->SelectField(CheatController::Field::Code);
    ch->OnConfirmPassword();  // an empty field against an empty setting
    EXPECT_FALSE(MainMenuScene::isDesigningLevel);
}

TEST_F(DesignModeTest, ReloadFromTheCloudReplacesTheLevelsAndRestarts) {
    // The server must be up before the reload is pressed. The battle starts on level 2, so the
    // test can tell a kept level number from a fall back to level 1; its enemy goes from 6 to 8.
    ServeSheet(kThreeLevels);
    StartBattle(2);
    Unlock();
    Gc()->Screens().OnReloadDesignButtonClick();
    EXPECT_TRUE(cheat.Get()->busyIndicator.Get()->ActiveSelf()) << "busy while the sheet comes";
    ASSERT_TRUE(WaitReal([] { return LevelController::levelDatas.size() == 3; }, 5.f));
    EXPECT_FALSE(cheat.Get()->busyIndicator.Get()->ActiveSelf());
    EXPECT_EQ(Lc()->totalLevel, 3);
    EXPECT_EQ(Lc()->CurrentLevel(), 2) << "the level number stays";
    EXPECT_TRUE(Gc()->IsRestarting());
    RunFor(2.f);
    EXPECT_EQ(FirstEnemyStrength(), 8) << "level 2 of the new sheet plays";
}

TEST_F(DesignModeTest, FailedReloadsKeepTheLevelsAndSayWhy) {
    struct Case {
        const char* what;
        int status;  // 0: the server never answers
        std::string body;
        const char* logged;
    };
    // Three failures of the download and one of the parser, told apart by the logged message. The
    // third body has 4096 bytes against the 1024 allowed below, and the last names a kind the
    // parser does not know.
    const Case cases[] = {
        {"not found", 404, "", DesignSheet::kDownloadFailed},
        {"a stalled server", 0, "", DesignSheet::kDownloadFailed},
        {"a body over the cap", 200, std::string(4096, ','), DesignSheet::kDownloadFailed},
        {"a sheet that does not parse", 200, Level(1, 4, {"MC,10,GHOST_KING,5"}), DesignSheet::kParseFailed},
    };
    for (const auto& c : cases) {
        // The same order as in TearDown: the previous case's request is cancelled before its
        // server is destroyed, then the engine is reset.
        engine::HttpClient::Get().CancelAll();
        server.reset();
        engine::Engine::Get().Reset();
        MainMenuScene::isDesigningLevel = false;
        ASSERT_TRUE(LevelController::ReplaceLevelDatas(kTwoLevels));
        // With the usual 20 seconds the stalled case would outlast the 5 second wait below; 600 ms
        // lets it fail in time.
        MainMenuScene::sheetTotalTimeoutMs = 600;
        MainMenuScene::sheetMaxBytes = 1024;
        ServeSheet(c.body, c.status);
        StartBattle();
        Unlock();
        Gc()->Screens().OnReloadDesignButtonClick();
        int frames = 0;
        EXPECT_TRUE(WaitReal([&] { return LogHas(c.logged); }, 5.f, &frames)) << c.what;
        if (c.status == 0) {
            // The timeout is 600 ms of real time and the loop sleeps 2 ms a frame, so a reload
            // that blocked the main thread would show up as a handful of frames.
            EXPECT_GT(frames, 30) << "the game kept drawing frames while the server stalled";
        }
        EXPECT_EQ(LevelController::levelDatas.size(), 2u) << c.what << ": the old list stays";
        EXPECT_FALSE(cheat.Get()->busyIndicator.Get()->ActiveSelf()) << c.what;
        EXPECT_FALSE(Gc()->IsRestarting()) << c.what;
        if (std::string(c.logged) == DesignSheet::kParseFailed) {
            EXPECT_TRUE(LogHas("Something gone wrong, level 1")) << "the parser's own line is shown in design mode";
        }
    }
}

TEST_F(DesignModeTest, AWatchedLocalSheetReloadsOnSave) {
    sheetFile = std::filesystem::temp_directory_path() / ("ss-design-" + std::to_string(::getpid()) + ".csv");
    // The unnamed stream closes at the end of the statement, so the sheet is fully on disk before
    // the battle reads it.
    std::ofstream(sheetFile) << kTwoLevels;
    CheatController::commandLineSheet = sheetFile;
    CheatController* ch = StartBattle();
    EXPECT_TRUE(MainMenuScene::isDesigningLevel) << "starting on a local sheet is design mode";
    EXPECT_EQ(FirstEnemyStrength(), 5);

    // A designer saves a new export: level 1 now holds a 7.
    std::ofstream(sheetFile, std::ios::trunc) << kThreeLevels;
    ASSERT_TRUE(engine::Engine::Get().RunUntil([] { return LevelController::levelDatas.size() == 3; }, 3.f));
    RunFor(2.f);
    EXPECT_EQ(FirstEnemyStrength(), 7) << "the edited level plays";

    // A save that does not parse keeps the level and shows why.
    std::ofstream(sheetFile, std::ios::trunc) << Level(1, 4, {"MC,10,GHOST_KING,5"});
    // Time enough for the watcher to notice the save. The three levels of the earlier save must
    // then still be there, since a failed parse replaces nothing.
    RunFor(2.f);
    EXPECT_EQ(LevelController::levelDatas.size(), 3u);
    EXPECT_TRUE(LogHas(DesignSheet::kParseFailed));

    // The reload button reads the same file (on the reload's worker).
    std::filesystem::remove(sheetFile);
    // The log still holds the parse failure from before, so it is cleared; a line found after the
    // press then comes from the reload.
    ch->logCanvas.Get()->Clear();
    Gc()->Screens().OnReloadDesignButtonClick();
    EXPECT_TRUE(WaitReal([&] { return !LogLines().empty(); }, 5.f)) << "a missing file is reported";
    EXPECT_EQ(LevelController::levelDatas.size(), 3u);
}

// The reload reads and parses on a worker: the frame that pressed the button returns with the
// old list, and the new one is swapped in on the main thread frames later.
TEST_F(DesignModeTest, AReloadParsesOffTheFrameAndSwapsTheListInOnTheMainThread) {
    sheetFile = std::filesystem::temp_directory_path() / ("ss-design-reload-" + std::to_string(::getpid()) + ".csv");
    std::ofstream(sheetFile) << kTwoLevels;
    CheatController::commandLineSheet = sheetFile;
    StartBattle();
    std::ofstream(sheetFile, std::ios::trunc) << kThreeLevels;
    Gc()->Screens().OnReloadDesignButtonClick();
    // No frame has run since the press, so a list of three here would mean that the button's own
    // call had read and parsed the file.
    EXPECT_EQ(LevelController::levelDatas.size(), 2u) << "parsed in the pressing frame";
    EXPECT_TRUE(cheat.Get()->busyIndicator.Get()->ActiveSelf());
    ASSERT_TRUE(WaitReal([] { return LevelController::levelDatas.size() == 3; }, 5.f));
    EXPECT_FALSE(cheat.Get()->busyIndicator.Get()->ActiveSelf());
    EXPECT_EQ(Lc()->totalLevel, 3);
    EXPECT_TRUE(Gc()->IsRestarting());
}

}  // namespace

// Every path around the battle, played through the real buttons and keys with simulate's
// press:/key: tokens, one row per path. After every step a row says which popups are open (topmost
// first) and which level is current, so a popup that stays over another or a button that leads
// nowhere shows at the step where it happens.
//
// Expected popups: names joined by " > ", topmost first ("" for none). "Name[BUTTON]" also needs
// that button among the popup's pressable ones, "Name{TEXT}" the notice's phrase key.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "battle/GameController.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/platform/UrlOpener.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/BuildSettings.h"
#include "level/LevelController.h"
#include "services/AdMediationManager.h"
#include "services/GameConfigController.h"
#include "support/SimHarness.h"
#include "tools/FlowHarness.h"

using nlohmann::json;

namespace {

// One token for the simulation and the state expected right after it. The scene defaults to the
// battle, so only steps in the menu or the tutorial name one.
struct Step {
    Step(std::string token, std::string popups, int level, std::string scene = "GameScene")
        : token(std::move(token)), popups(std::move(popups)), level(level), scene(std::move(scene)) {}
    std::string token;
    std::string popups;
    int level;  // the current level after the step; 0: no battle level (menu, tutorial)
    std::string scene;
};

// One path: where it starts, its steps and what differs from the usual run. The arguments are
// positional, so a row that sets a late one, such as the sheet's length, has to spell out those
// before it.
struct Row {
    Row(const char* name, int level, std::vector<Step> steps, std::string startScene = "battle",
        json settings = json::object(), std::function<void(const json&)> check = {}, int sheetLevels = 12,
        bool ratingPrePopup = false)
        : name(name), level(level), steps(std::move(steps)), startScene(std::move(startScene)),
          settings(std::move(settings)), check(std::move(check)), sheetLevels(sheetLevels),
          ratingPrePopup(ratingPrePopup) {}
    const char* name;
    int level;
    std::vector<Step> steps;
    std::string startScene;
    json settings;                // build settings of the run ("ads.failure", ...)
    std::function<void(const json&)> check;  // what else must hold in the end (given the JSON)
    int sheetLevels;              // levels in the run's sheet
    bool ratingPrePopup;          // the remote configuration's "Rating_PrePopup"
};

// Every level but 2 is won with e0 (4 holds a captive); level 2 is lost with e0. Random replay
// needs more than 10 levels.
std::string FlowSheet(int levels) {
    std::string sheet;
    // The sheet's levels differ only in their number and in the last value of the one entry, 100
    // on level 2 and 5 on the others. Rows that need a loss therefore start on level 2.
    for (int level = 1; level <= levels; ++level)
        sheet += Level(level, 4, {level == 2 ? "MC,10,SWORD_1,100" : "MC,10,SWORD_1,5"});
    return sheet;
}

// Level 4 (a captive) won and left for level 5, where the rating shows (`shown`), then `rest`.
std::vector<Step> ToLevel5(std::vector<Step> rest, const std::string& shown) {
    // The captive's thanks must be closed before the skin popup offers its next-level button,
    // hence the wait between the two presses. `shown` is checked twice, on arrival and half a
    // second later, so a popup that vanishes or gets covered in between fails the row. The steps
    // in `rest` follow as the seventh and later.
    std::vector<Step> steps = {{"e0", "", 4},
                               {"w3", "PopupSkin[NPC_CLOSE]", 4},
                               {"press:NPC_CLOSE", "PopupSkin", 4},
                               {"w1", "PopupSkin[SKIN_NEXT_LEVEL]", 4},
                               {"press:SKIN_NEXT_LEVEL", shown, 5},
                               {"w0.5", shown, 5}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// Shared by the opener that the test installs and the rows' final checks. It outlives a single
// test, so each run has to clear it first. One entry is the argument list of one call to the
// opener.
std::vector<std::vector<std::string>>& OpenedPages() {
    static std::vector<std::vector<std::string>> opened;
    return opened;
}
int Opened() { return int(OpenedPages().size()); }
// Looks only at whether the key is stored, not at its value.
bool Rated() { return PPrefWrapper::HasKey(GameConstant::PPrefKey::IsRated); }

// One parsed expectation: the names and, per popup, a button or a text it must show.
struct Expected {
    // An empty button or text means that the row does not ask for one.
    std::string name, button, text;
};
// Splits at each '>' and keeps the order, topmost first. "RewardedVideo > PopupAdNotify{LOADING}"
// gives two entries, the second with the name PopupAdNotify and the text LOADING. Empty input
// gives an empty list, which stands for no open popup.
std::vector<Expected> ParseExpected(const std::string& text) {
    std::vector<Expected> out;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, '>')) {
        // A string of blanks ends up empty: the first erase removes everything, and the second
        // then starts at position 0.
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        part = trim(part);
        if (part.empty()) continue;
        Expected e;
        // Without a bracket the search returns npos and substr takes the whole part as the name.
        e.name = part.substr(0, part.find_first_of("[{"));
        // Takes what lies between the first pair of these brackets, or nothing when one is
        // missing. In "PopupLose[RESTART]" they stand at 9 and 17, so 7 characters are taken from
        // position 10. Both kinds are looked up on their own, so a part may hold {TEXT} and
        // [BUTTON] in either order, but only one of each is read.
        auto inner = [&](char open, char close) {
            auto a = part.find(open), b = part.find(close);
            return a == std::string::npos || b == std::string::npos ? std::string() : part.substr(a + 1, b - a - 1);
        };
        e.button = inner('[', ']');
        e.text = inner('{', '}');
        out.push_back(e);
    }
    return out;
}

// Used for the failure message only; the comparison reads the popups themselves. The form is close
// to a row's, but the buttons stand in round brackets, as in "PopupLose(RESTART,SKIP_LEVEL)".
std::string Describe(const std::vector<FlowHarness::OpenPopup>& popups) {
    std::string s;
    for (const auto& p : popups) {
        if (!s.empty()) s += " > ";
        s += p.name;
        if (!p.text.empty()) s += "{" + p.text + "}";
        std::string buttons;
        // Of the names starting with SKIN_ only the two that lead onward are printed, which keeps
        // the message short. The others can still be matched by a row.
        for (const auto& b : p.buttons)
            if (b.rfind("SKIN_", 0) != 0 || b == "SKIN_NEXT_LEVEL" || b == "SKIN_UNLOCK") buttons += (buttons.empty() ? "" : ",") + b;
        s += "(" + buttons + ")";
    }
    return s.empty() ? "none" : s;
}

class FlowTableTest : public SimTest, public ::testing::WithParamInterface<Row> {
protected:
    // Undoes what a row changed outside its own objects: the page opener, the build settings, the
    // ad state and the language, which the settings row switches to Japanese. Without this the
    // next row in the same process would start from the last one's state.
    void TearDown() override {
        engine::UrlOpener::SetSpawnerForTests(nullptr);
        BuildSettings::SetForTests(json::object());
        AdMediationManager::Reset();
        engine::Localization::Get().Reset();
        SimTest::TearDown();
    }
};

TEST_P(FlowTableTest, EveryStepShowsTheRightPopupsAndLevel) {
    const Row& row = GetParam();
    // Short ad times that the rows' waits are tuned to: loading and video together make 2.5
    // seconds, which a w3 outlasts and a w0.5 does not. Changing them means going through the
    // steps around RewardedVideo.
    json settings = {{"ads.loadSeconds", 0.5}, {"ads.rewardedSeconds", 2}, {"app.packageId", "com.spiresiege.game"}};
    OpenedPages().clear();
    // Records the call and reports success in place of starting a program, so a row can count the
    // pages opened.
    engine::UrlOpener::SetSpawnerForTests([](const std::vector<std::string>& argv) {
        OpenedPages().push_back(argv);
        return true;
    });
    // The row's entries are laid over the defaults key by key: {"ads.failure", "display"} adds a
    // failure and keeps the ad times.
    settings.update(row.settings);
    BuildSettings::SetForTests(settings);

    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("ss-flow-" + std::to_string(::getpid()) + ".csv");
    // The stream is a temporary that closes at the end of this statement, so the whole sheet is
    // written before the simulation reads it. The process id in the name keeps test processes
    // running side by side from overwriting each other's sheet.
    std::ofstream(file) << FlowSheet(row.sheetLevels);
    files.push_back(file);
    SimulateOptions o;
    o.sheet = file.string();
    o.level = row.level;
    // The same seed for each row, so that a run can be repeated; the replay row expects exactly
    // level 10 from a random choice.
    o.seed = 7;
    o.startScene = row.startScene;
    // The first row becomes "e0,w3,press:SKIN_NEXT_LEVEL". A token must not contain a comma
    // itself, or the indexes below would no longer match the steps.
    for (const Step& s : row.steps) o.taps += (o.taps.empty() ? "" : ",") + s.token;
    // Called during RunSimulate, while the scene is still as the token left it. It holds
    // references to this function's locals, which is fine because the run ends before they do. The
    // index it gets is that of the step.
    o.afterToken = [&](size_t i) {
        // In here an ASSERT leaves only this callback, not the test; it guards the access to the
        // steps below.
        ASSERT_LT(i, row.steps.size());
        // The configuration is added after the first token, once the run is under way. That is
        // early enough, since the rating question comes with the fifth step.
        if (i == 0 && row.ratingPrePopup)
            engine::Node::Create("Config")->AddComponent<GameConfigController>()->Rating_PrePopup = true;
        const Step& step = row.steps[i];
        const std::string where = "after step " + std::to_string(i + 1) + " (" + step.token + ")";
        const auto open = FlowHarness::OpenPopups();
        const auto expected = ParseExpected(step.popups);
        // The counts must agree too, so a popup the row does not name fails the step even when the
        // named ones are all there.
        bool same = open.size() == expected.size();
        for (size_t k = 0; same && k < open.size(); ++k) {
            const Expected& e = expected[k];
            // The name has to match exactly, text and button only if the row gives them.
            // "PopupAdNotify" alone accepts whatever the notice says, and the button may stand
            // anywhere in the popup's list.
            same = open[k].name == e.name && (e.text.empty() || open[k].text == e.text) &&
                   (e.button.empty() || std::count(open[k].buttons.begin(), open[k].buttons.end(), e.button) > 0);
        }
        // EXPECT lets the run go on after a mismatch, so one run reports each step that went
        // wrong.
        EXPECT_TRUE(same) << where << ": expected " << (step.popups.empty() ? "none" : step.popups) << ", open "
                          << Describe(open);
        EXPECT_EQ(FlowHarness::SceneName(), step.scene) << where;
        LevelController* lc = LevelController::Instance();
        // Counts as level 0 unless both controllers exist, which is how the menu and tutorial
        // steps are written. The fresh-start row also has a 0 in GameScene, for the moment before
        // the battle's level is there.
        EXPECT_EQ(lc && GameController::Instance() ? lc->CurrentLevel() : 0, step.level) << where;
    };
    std::ostringstream out, err;
    // Plays all the tokens, and with them the checks above, before it returns. What follows looks
    // at the result it printed as JSON.
    int code = RunSimulate(o, out, err);
    EXPECT_EQ(code, 0) << err.str();
    json r = json::parse(out.str());
    for (size_t i = 0; i < row.steps.size(); ++i) {
        // The popups alone could look right although a press missed, for instance when a step
        // expects no change. So each press must also be reported as taken; for the other tokens
        // that is left to the row's own check.
        if (row.steps[i].token.rfind("press:", 0) != 0) continue;
        EXPECT_TRUE(r["taps"][i]["accepted"].get<bool>()) << row.steps[i].token << " (step " << i + 1 << ") was not taken";
    }
    // Runs before TearDown, so it can still read the language, the stored rating and the opened
    // pages of this run.
    if (row.check) row.check(r);
}

// Each step gives the state after its token, so the first row reads: e0 leaves level 1 without a
// popup, the wait brings up PopupSkin, and the press leads to level 2. A row stays on one level
// number until a step really moves on; a restart, for example, repeats the same number. The table
// is built before main, so helpers used in it, like ToLevel5, must work from their arguments
// alone.
const Row kRows[] = {
    {"WinThenSkinPopupThenNextLevel", 1,
     {{"e0", "", 1}, {"w3", "PopupSkin[SKIN_NEXT_LEVEL]", 1}, {"press:SKIN_NEXT_LEVEL", "", 2}}},
    {"LoseThenRestart", 2, {{"e0", "", 2}, {"w2", "PopupLose[RESTART]", 2}, {"press:RESTART", "", 2}, {"e0", "", 2}}},
    {"LoseThenSkipThenVideoThenSkinPopupThenNextLevel", 2,
     {{"e0", "", 2},
      {"w2", "PopupLose[SKIP_LEVEL]", 2},
      {"press:SKIP_LEVEL", "RewardedVideo > PopupAdNotify{LOADING} > PopupLose", 2},
      {"w3", "RewardedVideo[AD_CLOSE] > PopupSkin", 2},
      {"press:AD_CLOSE", "PopupSkin[SKIN_NEXT_LEVEL]", 2},
      {"press:SKIN_NEXT_LEVEL", "", 3}}},
    {"VideoClosedEarly", 2,
     {{"e0", "", 2},
      {"w2", "PopupLose", 2},
      {"press:SKIP_LEVEL", "RewardedVideo > PopupAdNotify{LOADING} > PopupLose", 2},
      {"w0.5", "RewardedVideo[AD_CLOSE] > PopupAdNotify{LOADING} > PopupLose", 2},
      {"press:AD_CLOSE", "PopupAdNotify{WATCH_AD_CLOSE} > PopupLose", 2},
      {"w0.5", "PopupAdNotify{WATCH_AD_CLOSE}[CLOSE] > PopupLose", 2},
      {"press:CLOSE", "PopupLose[SKIP_LEVEL]", 2}}},
    {"VideoFailed", 2,
     {{"e0", "", 2},
      {"w2", "PopupLose", 2},
      {"press:SKIP_LEVEL", "PopupAdNotify{WATCH_AD_FAIL} > PopupLose", 2},
      {"w1", "PopupAdNotify{WATCH_AD_FAIL}[CLOSE] > PopupLose", 2},
      {"press:CLOSE", "PopupLose[RESTART]", 2},
      {"press:RESTART", "", 2}},
     "battle",
     {{"ads.failure", "display"}}},
    // A tap right after a win waits for the skin popup and goes on to the next level.
    {"TapsAfterAWinGoOnToTheNextLevel", 1,
     {{"e0", "", 1}, {"e0", "", 2}},
     "battle", json::object(), [](const json& r) {
         // The second e0 follows with no wait in between and is entry 1 of the taps. The outcome
         // stays that of the first level, won, while the hero's state is that of level 2 at the
         // end of the run, where he has fallen.
         EXPECT_TRUE(r["taps"][1]["accepted"].get<bool>()) << "the tap on the next level";
         EXPECT_EQ(r["outcome"], "won") << "the first outcome";
         EXPECT_FALSE(r["hero"]["alive"].get<bool>()) << "level 2 is lost with e0";
     }},
    {"CodexCard", 1, {{"w0", "PopupEnemyInfo[ENEMY_INFO_OK]", 1}, {"press:ENEMY_INFO_OK", "", 1}, {"e0", "", 1}}},
    {"CaptiveThanksThenSkins", 4,
     {{"e0", "", 4},
      {"w3", "PopupSkin[NPC_CLOSE]", 4},
      {"press:NPC_CLOSE", "PopupSkin", 4},
      {"w1", "PopupSkin[SKIN_NEXT_LEVEL]", 4},
      {"press:SKIN_NEXT_LEVEL", "StoreReview", 5}}},  // level 5 asks for a rating
    // The last level's win shows the coming-soon panel at once; Replay plays a level from 10 on.
    {"ComingSoonThenReplay", 12,
     {{"e0", "ComingSoon[REPLAY_LEVEL]", 13}, {"press:REPLAY_LEVEL", "", 10}}},
    {"SettingsOpenLanguageSoundClose", 1,
     {{"press:ENEMY_INFO_OK", "", 1},
      {"press:HUD_SETTINGS", "PopupSetting", 1},
      {"w0.5", "PopupSetting[SOUND_SWITCH]", 1},
      {"press:SOUND_SWITCH", "PopupSetting", 1},
      {"press:LANGUAGE_DROPDOWN", "PopupSetting", 1},
      {"press:日本", "PopupSetting", 1},
      {"press:CLOSE", "", 1},
      {"press:HUD_SETTINGS", "PopupSetting", 1},
      {"key:Escape", "", 1}},
     "battle",
     json::object(),
     [](const json&) { EXPECT_EQ(engine::Localization::Get().CurrentLanguage(), "Japanese"); }},
    {"DesignPanelOpenThenJump", 1,
     {{"press:ENEMY_INFO_OK", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "DesignPanel[DESIGN_GO]", 1},
      {"press:DESIGN_KEY_1", "DesignPanel", 1},
      {"press:DESIGN_KEY_1", "DesignPanel", 1},
      {"press:DESIGN_GO", "", 11}}},
    {"ComingSoonOnAShortSheetKeepsThePanel", 3,
     {{"e0", "ComingSoon[REPLAY_LEVEL]", 4}, {"press:REPLAY_LEVEL", "ComingSoon[REPLAY_LEVEL]", 4}},
     "battle", json::object(), nullptr, 3},
    // Skipping the last level leads through the skin popup to the coming-soon panel.
    {"SkipOnTheLastLevelEndsOnComingSoon", 2,
     {{"e0", "", 2},
      {"w2", "PopupLose", 2},
      {"press:SKIP_LEVEL", "RewardedVideo > PopupAdNotify > PopupLose", 2},
      {"w3", "RewardedVideo > PopupSkin", 2},
      {"press:AD_CLOSE", "PopupSkin[SKIN_NEXT_LEVEL]", 2},
      {"press:SKIN_NEXT_LEVEL", "ComingSoon[REPLAY_LEVEL]", 3},
      {"press:REPLAY_LEVEL", "ComingSoon", 3}},
     "battle", json::object(), nullptr, 2},
    {"RestartFromTheHud", 1,
     {{"press:ENEMY_INFO_OK", "", 1}, {"press:HUD_RESTART", "", 1}, {"e0", "", 1}, {"w3", "PopupSkin", 1}}},
    {"FreshStartThroughTheMenuAndTheTutorialToLevel1", 1,
     {{"w1", "", 0, "MainMenu"},
      {"w12", "", 0, "Tutorial"},
      {"e0", "", 0, "Tutorial"},
      {"w1", "", 0, "Tutorial"},  // the cleared floor shrinks away
      {"e0", "", 0},              // the ending loads the battle; its level comes next frame
      {"w0.1", "", 1},
      {"w3", "PopupEnemyInfo[ENEMY_INFO_OK]", 1},
      {"press:ENEMY_INFO_OK", "", 1}},
     "menu"},
    {"TutorialFromItsOwnScene", 1,
     {{"w2", "", 0, "Tutorial"}, {"e0", "", 0, "Tutorial"}, {"w1", "", 0, "Tutorial"}, {"e0", "", 0}, {"w0.1", "", 1}},
     "tutorial"},
    // Every popup can be left with the keyboard.
    {"EscapeOnTheLosePopupRestarts", 2,
     {{"e0", "", 2}, {"w2", "PopupLose", 2}, {"key:Escape", "", 2}, {"e0", "", 2}, {"w2", "PopupLose", 2},
      {"key:Return", "", 2}}},
    {"KeysOnTheSkinPopupBrowseAndGoOn", 1,
     {{"e0", "", 1},
      {"w3", "PopupSkin[SKIN_NEXT_LEVEL]", 1},
      {"key:Right", "PopupSkin[SKIN_UNLOCK]", 1},
      {"key:Left", "PopupSkin[SKIN_NEXT_LEVEL]", 1},
      {"key:Down", "PopupSkin[SKIN_UNLOCK]", 1},
      {"key:Escape", "", 2}}},
    {"EnterOnALockedSkinPlaysItsVideo", 1,
     {{"e0", "", 1},
      {"w3", "PopupSkin", 1},
      {"key:Right", "PopupSkin[SKIN_UNLOCK]", 1},
      {"key:Return", "RewardedVideo > PopupAdNotify{LOADING} > PopupSkin", 1},
      {"w3", "RewardedVideo[AD_CLOSE] > PopupSkin", 1},
      {"key:Escape", "PopupSkin[SKIN_NEXT_LEVEL]", 1},
      {"key:Return", "", 2}}},
    {"EscapeOnTheCaptiveThanksThenTheSkins", 4,
     {{"e0", "", 4},
      {"w3", "PopupSkin[NPC_CLOSE]", 4},
      {"key:Escape", "PopupSkin", 4},
      {"w1", "PopupSkin[SKIN_NEXT_LEVEL]", 4},
      {"key:Escape", "StoreReview", 5}}},
    {"EscapeOnTheCodexSettingsMoreGamesAndDesignPanel", 1,
     {{"w0", "PopupEnemyInfo", 1},
      {"key:Escape", "", 1},
      {"key:Escape", "PopupSetting", 1},
      {"key:Escape", "", 1},
      {"press:HUD_SETTINGS", "PopupSetting", 1},
      {"w0.5", "PopupSetting[MORE_GAMES]", 1},
      {"press:MORE_GAMES", "PopupMoreGame", 1},
      {"key:Escape", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "", 1},
      {"press:HUD_DESIGN", "DesignPanel", 1},
      {"key:Escape", "", 1}}},
    {"EscapeOnTheVideoItsNoticeAndTheLosePopup", 2,
     {{"e0", "", 2},
      {"w2", "PopupLose", 2},
      {"press:SKIP_LEVEL", "RewardedVideo > PopupAdNotify{LOADING} > PopupLose", 2},
      {"w0.5", "RewardedVideo > PopupAdNotify{LOADING} > PopupLose", 2},
      {"key:Escape", "PopupAdNotify{WATCH_AD_CLOSE} > PopupLose", 2},
      {"key:Escape", "PopupLose", 2},
      {"key:Escape", "", 2}}},
    {"EnterOnComingSoonReplays", 12, {{"e0", "ComingSoon", 13}, {"key:Escape", "ComingSoon", 13}, {"key:Return", "", 10}}},
    // Rating on arrival at level 5: the review panel, Rate or Later; with "Rating_PrePopup" on
    // the question comes first. Only Rate opens the store page (counted by the test's opener).
    {"RatingOnArrivalThenLater", 4, ToLevel5({{"press:RATING_LATER", "", 5}}, "StoreReview[RATING_LATER]"), "battle",
     json::object(), [](const json&) { EXPECT_TRUE(Rated()); EXPECT_EQ(Opened(), 0); }},
    {"RatingOnArrivalThenRate", 4, ToLevel5({{"press:RATING_YES", "", 5}}, "StoreReview[RATING_YES]"), "battle",
     json::object(), [](const json&) { EXPECT_EQ(Opened(), 1); }},
    {"RatingQuestionFirstWithThePrePopup", 4,
     ToLevel5({{"press:RATING_YES", "StoreReview", 5}, {"w0.5", "StoreReview[RATING_YES]", 5}, {"press:RATING_YES", "", 5}},
              "PopupAskRating[RATING_YES]"),
     "battle", json::object(), [](const json&) { EXPECT_EQ(Opened(), 1); }, 12, true},
    {"EscapeOnTheRatingQuestion", 4,
     ToLevel5({{"key:Escape", "", 5}}, "PopupAskRating"), "battle", json::object(),
     [](const json&) { EXPECT_EQ(Opened(), 0); }, 12, true},
    {"EscapeOnTheReviewPanel", 4, ToLevel5({{"key:Escape", "", 5}}, "StoreReview"), "battle", json::object(),
     [](const json&) { EXPECT_TRUE(Rated()); EXPECT_EQ(Opened(), 0); }},
};

// Makes one test per row and names it after the row, so a single path can be run with a filter.
// Row names must therefore be unique and made of letters and digits, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Paths, FlowTableTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace

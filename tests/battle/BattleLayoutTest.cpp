// What a player sees, measured headless (nothing is drawn): on every shipped level, played
// through a winning order with `simulate --layout`, no two world texts overlap, every badge is
// wholly on screen and over its tower, stacked badges share their centre line, every floor that
// can be tapped lies on screen clear of the interface, and the towers' tops stay clear of the
// level label: at each level's start, in flight, mid-visit and at every turn's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "battle/BattleLayout.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/PreferenceStore.h"
#include "engine/Time.h"
#include "engine/render/TextLabel.h"
#include "meta/PopupSkin.h"
#include "engine/render/Camera.h"
#include "presentation/BloodEffect.h"
#include "presentation/BloodEffectController.h"
#include "presentation/Intro.h"
#include "support/SimHarness.h"
#include "tools/SimulateTool.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using nlohmann::json;

namespace {

// One level's recorded play: taps is the comma-separated list handed to simulate, and outcome is
// what that play must end in. An entry that names no outcome is expected to be won.
struct Order {
    int level = 0;
    std::string taps;
    std::string outcome = "won";
};

// The parsed data file. When it can't be read, levels stays empty, so a caller sees "no orders"
// instead of an error.
struct Orders {
    std::string sheet;
    uint64_t seed = 1;
    std::vector<Order> levels;
};

// The data file lists a winning order per shipped level; new levels are checked once listed.
const Orders& LoadOrders() {
    // Built once per process, on the first call, and shared from then on as a const reference.
    // Both early returns hand back default Orders, so a missing or malformed file turns into an
    // empty level list; ListsEveryLevel is what makes that a failure.
    static const Orders orders = [] {
        Orders o;
        std::ifstream in(std::string(SS_TEST_DATA_DIR) + "/layout/winning_taps.json");
        if (!in) return o;
        // With exceptions switched off, bad JSON comes back as a discarded value, which the next
        // line turns into empty Orders.
        json j = json::parse(in, nullptr, false);
        if (j.is_discarded()) return o;
        // The sheet path in the data file is relative to the directory two levels above the test
        // data, not to the data file itself.
        o.sheet = std::string(SS_TEST_DATA_DIR) + "/../../" + j.value("sheet", "");
        o.seed = j.value("seed", uint64_t(1));
        // level and taps are required: get throws if one is absent or has the wrong type. A file
        // without "levels" yields a null here, which iterates as empty.
        for (auto& l : j["levels"])
            o.levels.push_back({l["level"].get<int>(), l["taps"].get<std::string>(), l.value("outcome", std::string("won"))});
        return o;
    }();
    return orders;
}

// The levels run in a few shards, one process each: parallel under ctest, without paying a
// process start per level.
constexpr int kShards = 6;

// The parameter is a shard index from 0 to kShards - 1, not a level number; the test body works
// out which levels belong to it.
class ShippedLevelLayout : public ::testing::TestWithParam<int> {
protected:
    // The engine and the preference store are process-wide singletons, so their state would
    // otherwise carry over into the next test. This also runs after a fatal assertion has ended
    // the test body early.
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
    }
    void Check(const Order& order);
};

// The shard tests pass without running a single check when the list is empty, so this test has to
// fail in their place.
TEST(ShippedLevelLayoutData, ListsEveryLevel) {
    const Orders& o = LoadOrders();
    ASSERT_FALSE(o.levels.empty()) << "tests/data/layout/winning_taps.json is missing or empty";
    EXPECT_TRUE(std::filesystem::exists(o.sheet)) << o.sheet;
}

// Plays one order through RunSimulate and turns the layout faults in its JSON report into test
// failures. A failed ASSERT returns from this method alone, so the shard still goes on to its next
// level.
void ShippedLevelLayout::Check(const Order& order) {
    const Orders& all = LoadOrders();
    std::vector<std::string> faults;
    int moments = 0;
    SimulateOptions o;
    o.sheet = all.sheet;
    o.level = order.level;
    o.taps = order.taps;
    o.seed = all.seed;
    // The report names a tap by its zero-based index. Splitting the same string at the commas
    // gives back the token for the message; an empty string gives no tokens.
    std::vector<std::string> tokens;
    {
        std::stringstream ss(order.taps);
        for (std::string t; std::getline(ss, t, ',');) tokens.push_back(t);
    }
    o.layout = true;
    std::set<SimulateOptions::Moment> seen;
    // RunSimulate calls this back while it plays. The counters prove that frames were really
    // looked at, since an empty fault list would also result from looking at none.
    o.observe = [&](size_t, SimulateOptions::Moment moment) {
        ++moments;
        seen.insert(moment);
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunSimulate(o, out, err), 0) << "level " << order.level << ": " << err.str();
    json r = json::parse(out.str());
    for (auto& f : r["layout"]["faults"]) {
        // A null tap marks a fault found after the last tap. Otherwise the index is shown counting
        // from one: with taps "e0,e1,e0", index 2 reads "tap 3 (e0)". The at() throws if the
        // report names a tap that was never in the order.
        std::string at = f["tap"].is_null() ? std::string("the final frame")
                                            : "tap " + std::to_string(f["tap"].get<size_t>() + 1) + " (" +
                                                  tokens.at(f["tap"].get<size_t>()) + ")";
        faults.push_back(at + ", " + f["moment"].get<std::string>() + ": " + f["fault"].get<std::string>());
    }
    EXPECT_TRUE(seen.count(SimulateOptions::Moment::LEVEL_START) && seen.count(SimulateOptions::Moment::IN_FLIGHT))
        << "level " << order.level << ": the start and the flights are looked at";
    // An order that ends differently no longer passes through the states it was recorded for, so
    // its layout result says little. The check is not fatal, so the faults below are still listed.
    EXPECT_EQ(r["outcome"], order.outcome) << "the recorded order of level " << order.level << " (" << order.taps
                                           << ") no longer ends as recorded";
    // A lower bound, because moments counts all kinds of moment together and a single tap can
    // bring several.
    EXPECT_GE(moments, int(tokens.size())) << "level " << order.level << ": every accepted tap is looked at";
    // One failure per fault, so a single run shows them all with the level and tap they belong to.
    for (const auto& f : faults) ADD_FAILURE() << "level " << order.level << ", " << f;
}

TEST_P(ShippedLevelLayout, ReadableMidVisitAndAtEveryTurnEnd) {
    const auto& levels = LoadOrders().levels;
    // Striding by kShards deals the levels out evenly: shard 2 takes list positions 2, 8, 14 and
    // so on, and no position falls to two shards. A shard whose index is past the end of the list
    // does nothing and passes.
    for (size_t i = size_t(GetParam()); i < levels.size(); i += kShards) {
        SCOPED_TRACE("level " + std::to_string(levels[i].level));
        Check(levels[i]);
        // TearDown comes once per shard, not once per level, so the engine has to be reset here
        // before the next level is played in the same process.
        engine::Engine::Get().Reset();
    }
}

// Range leaves out its upper end, which gives the instances Shard0 to Shard5.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelLayout, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) { return "Shard" + std::to_string(info.param); });

// --- the frame checks themselves catch what they are meant to ---------------------------------

TEST(BattleLayoutFaults, OverlapsAndOffScreenFloorsAreReported) {
    BattleLayout layout;
    layout.hud = {{160.f, 24.f, 220.f, 64.f}};
    // Rects are x, y, width, height. "13" covers x 100..130 and y 100..120, "7" covers x 120..140
    // and y 105..125, so they share a 10 by 15 patch. "40" starts at x 300 and touches neither.
    layout.texts = {{"13", {100.f, 100.f, 30.f, 20.f}}, {"7", {120.f, 105.f, 20.f, 20.f}}, {"40", {300.f, 100.f, 30.f, 20.f}}};
    // The second floor covers x 280..440 and y 40..180, so it cuts into the interface rect at x
    // 160..380 and y 24..88. The third lies partly at negative y, yet must add no fault because it
    // is locked.
    layout.floors = {{-1, 0, {60.f, 700.f, 160.f, 140.f}, true, true},
                     {0, 5, {280.f, 40.f, 160.f, 140.f}, false, true},   // under the level badge
                     {0, 6, {280.f, -120.f, 160.f, 140.f}, false, false}};  // locked: not checked
    auto faults = BattleLayout::Faults(layout);
    // Fatal because the next lines index both entries. The order matters too: the text overlap is
    // expected before the floor.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("\"13\""), std::string::npos);
    EXPECT_NE(faults[1].find("enemy 0 floor 5"), std::string::npos);
}

TEST(BattleLayoutFaults, BadgesAreWholeOverTheirTowerInAColumnAndRoofsClearTheLevelLabel) {
    // One badge at a time on a tower spanning x 300..480; a second badge only where named.
    auto badge = [](const char* text, engine::Rect r, int floor = 0, float towerRight = 480.f) {
        BattleLayout::Text t{text, r};
        t.badge = t.strength = true;
        t.tower = 0;
        t.floor = floor;
        t.towerLeft = 300.f;
        t.towerRight = towerRight;
        return t;
    };
    // One frame per row. Coordinates are chosen so that a bad row breaks a single rule, which lets
    // the loop demand exactly one fault.
    struct Case {
        const char* what;
        // On a 540 wide screen, x 500 plus 60 ends at 560: off screen, but inside a tower reaching
        // 620. x 440 plus 60 ends at 500: on screen, but past the tower's side at 480. Widths 40
        // at x 400 and 60 at x 390 share the centre 420; moving the first to 380 puts its centre
        // at 400. Its bottom at 496 is 4 from the badge at 500, which makes a stack; at y 420 it
        // ends at 450, and a gap of 50 does not.
        std::vector<BattleLayout::Text> texts;
        // The level label ends at y 24 + 64 = 88. A top starting at 100 clears it; one starting at
        // 60 reaches under it.
        std::vector<BattleLayout::Top> tops;
        // When set, a piece of the expected message, matched as a substring so the rest of the
        // wording may change.
        const char* fault;  // nullptr: readable
        // Defaulted so that rows without marks can leave it out. The flag at the end of a mark
        // tells whether its badge is shown: false gives "stands alone", while x -4 with a shown
        // badge gives the edge fault.
        std::vector<BattleLayout::Mark> marks = {};
    } cases[] = {
        {"whole, over its tower", {badge("450", {400.f, 500.f, 60.f, 30.f})}, {}, nullptr},
        {"cut by the right edge (a tower half on screen)", {badge("450", {500.f, 500.f, 60.f, 30.f}, 0, 620.f)}, {},
         "cut by the screen's edge"},
        {"past the tower's side", {badge("450", {440.f, 500.f, 60.f, 30.f})}, {}, "past the sides of enemy tower 0"},
        {"a stack on one centre line", {badge("55", {400.f, 466.f, 40.f, 30.f}), badge("550", {390.f, 500.f, 60.f, 30.f})}, {},
         nullptr},
        {"a stack out of line", {badge("55", {380.f, 466.f, 40.f, 30.f}), badge("550", {390.f, 500.f, 60.f, 30.f})}, {},
         "out of line"},
        {"one well above the other is no stack", {badge("55", {380.f, 420.f, 40.f, 30.f}), badge("550", {390.f, 500.f, 60.f, 30.f})},
         {}, nullptr},
        {"badges of two floors", {badge("55", {380.f, 466.f, 40.f, 30.f}, 1), badge("550", {390.f, 500.f, 60.f, 30.f})}, {},
         nullptr},
        {"a roof clear of the label", {}, {{0, {300.f, 100.f, 180.f, 100.f}}}, nullptr},
        {"a flag under the label", {}, {{0, {300.f, 60.f, 180.f, 140.f}}}, "under the level label"},
        {"a mark on a shown badge", {badge("450", {400.f, 500.f, 60.f, 30.f})}, {}, nullptr, {{"450", {394.f, 496.f, 13.f, 13.f}, true}}},
        {"a mark left where its badge is hidden", {}, {}, "stands alone", {{"450", {465.f, 496.f, 13.f, 13.f}, false}}},
        {"a mark cut by the left edge", {}, {}, "cut by the screen's edge",
         {{"450", {-4.f, 496.f, 13.f, 13.f}, true}}},
    };
    for (const Case& c : cases) {
        BattleLayout layout;
        layout.levelLabel = engine::Rect{160.f, 24.f, 220.f, 64.f};
        // The label is part of the interface as well, as the level label. The flag row still
        // expects one fault, so a top under it must not be reported twice.
        layout.hud = {*layout.levelLabel};
        layout.texts = c.texts;
        layout.tops = c.tops;
        layout.marks = c.marks;
        BattleLayout::Checks checks;
        checks.tops = true;
        auto faults = BattleLayout::Faults(layout, checks);
        // Rows without an expected fault end here, because the search below must not be given a
        // null pointer.
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults[0]);
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << c.what;
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
}

// --- simulate: timed taps and the layout object -------------------------------------------------

class SimulateLayoutTest : public SimTest {};

// The first run stops in mid-turn and reads the layout there; the second makes no tap and reads
// the same level at rest. Comparing the two shows which texts and tappable flags depend on the
// turn.
TEST_F(SimulateLayoutTest, TimedTapGoesOnMidTurnAndLayoutDescribesTheFrame) {
    const std::string sheet = Level(1, 4, {",,SWORD_1,90", "MC,100,SWORD_1,40"});
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side from writing the same file.
    fs::path file = fs::temp_directory_path() / ("ss-layout-sim-" + std::to_string(::getpid()) + ".csv");
    // The temporary stream is destroyed at the end of this statement, so the sheet is flushed and
    // closed before RunSimulate opens it.
    std::ofstream(file) << sheet;
    files.push_back(file);
    SimulateOptions o;
    o.sheet = file.string();
    o.level = 1;
    o.taps = "e0~0.4,e1";  // the second tap falls inside the first turn
    o.layout = true;
    std::ostringstream out, err;
    ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
    json r = json::parse(out.str());
    EXPECT_EQ(r["taps"][0]["accepted"], true);
    EXPECT_EQ(r["taps"][1]["accepted"], false) << "the turn of e0~0.4 was still running";
    const json& l = r["layout"];
    EXPECT_EQ(l["view"], json::array({540, 960}));
    EXPECT_FALSE(l["hud"].empty()) << "the level badge and the restart button at least";
    // Fatal because floors are indexed below. The hero's tower comes first, so indices 0 and 1 are
    // his and 2 and 3 belong to enemy tower 0.
    ASSERT_EQ(l["floors"].size(), 4u) << "2 floors of the hero's, 2 of the enemy tower";
    EXPECT_EQ(l["floors"][0]["tower"], "my");
    EXPECT_EQ(l["floors"][2]["tower"], 0);
    for (auto& f : l["floors"]) {
        EXPECT_EQ(f["rect"].size(), 4u);
        EXPECT_EQ(f["tappable"], false) << "mid-turn nothing can be tapped";
    }
    std::vector<std::string> texts;
    for (auto& t : l["texts"]) texts.push_back(t["text"]);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "100"), texts.end()) << "in the air the hero's number hides";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "90"), texts.end());

    // At rest, the hero's floors and the unlocked enemy floors are tappable.
    o.taps = "";
    // Fresh streams: a second report appended to the first would not parse as one JSON document.
    std::ostringstream out2, err2;
    ASSERT_EQ(RunSimulate(o, out2, err2), 0) << err2.str();
    const json atRest = json::parse(out2.str());
    for (auto& f : atRest["layout"]["floors"]) EXPECT_EQ(f["tappable"], true);
    std::vector<std::string> restTexts;
    for (auto& t : atRest["layout"]["texts"]) restTexts.push_back(t["text"]);
    EXPECT_NE(std::find(restTexts.begin(), restTexts.end(), "100"), restTexts.end()) << "the hero's badge";

    // In turn: no time, a time that is no number, a time on a w token, a time with no tap before
    // it, and a negative time. Each must end with exit code 2 and name the bad token, not be
    // skipped.
    for (const char* bad : {"e0~", "e0~x", "w1~2", "~1", "e0~-1"}) {
        o.taps = bad;
        std::ostringstream o3, e3;
        EXPECT_EQ(RunSimulate(o, o3, e3), 2) << bad;
        EXPECT_NE(e3.str().find("bad tap token"), std::string::npos) << bad << ": " << e3.str();
    }
}

TEST_F(SimulateLayoutTest, OnlyWhatIsOnScreenIsTouchedAndTheLayoutSaysHowMuchShows) {
    // Three enemy towers: the second shows a strip at the right edge, the third lies beyond it.
    const std::string sheet = Level(1, 8, {",,SWORD_1,5,SWORD_1,7,SWORD_1,9", "MC,500,SWORD_1,1,SWORD_1,2,SWORD_1,3"});
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("ss-layout-view-" + std::to_string(::getpid()) + ".csv");
    std::ofstream(file) << sheet;
    files.push_back(file);
    SimulateOptions o;
    o.sheet = file.string();
    o.level = 1;
    o.layout = true;
    std::ostringstream out, err;
    ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
    const json floors = json::parse(out.str())["layout"]["floors"];
    // Four towers of two floors. Indices 0 and 1 are the hero's, 2 and 3 enemy tower 0, 4 and 5
    // tower 1, 6 and 7 tower 2; the checks after the loop rely on this order.
    ASSERT_EQ(floors.size(), 8u);
    for (const json& f : floors) {
        const json& rect = f["rect"];
        const double left = rect[0], width = rect[2], height = rect[3];
        const std::string where = f["tower"].dump() + "." + f["index"].dump();
        // A floor that merely touches an edge counts as off screen. Its rect keeps the full,
        // unclipped extent, while size must drop to zero.
        if (left + width <= 0.0 || left >= 540.0) {
            EXPECT_EQ(f["onScreen"], false) << where;
            EXPECT_EQ(f["size"], json::array({0, 0})) << where;
        } else {
            EXPECT_EQ(f["onScreen"], true) << where;
            // The part of the rect between x 0 and 540. A floor at left 500 with width 160 shows
            // min(660, 540) - max(500, 0) = 40.
            const double shownWidth = std::min(left + width, 540.0) - std::max(left, 0.0);
            EXPECT_NEAR(double(f["size"][0]), shownWidth, 0.11) << where;
            EXPECT_NEAR(double(f["size"][1]), height, 0.11) << where;
        }
    }
    EXPECT_EQ(floors[4]["tower"], 1);
    EXPECT_LT(double(floors[4]["size"][0]), double(floors[4]["rect"][2])) << "the second tower shows in part";
    EXPECT_EQ(floors[6]["onScreen"], false) << "the third tower is past the edge";

    // Where simulate would touch each floor: inside the view, or nowhere.
    SimulateProceed();  // the codex card of the level's first sword covers the floors
    // RunSimulate leaves its level loaded, so the live game can be questioned after the report has
    // been read.
    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc && gc->EnemyTowers().size() == 3u);
    // Right and bottom limits are exclusive: x 539.9 is in view, 540 is not. No point at all
    // counts as not in view.
    auto inView = [](const std::optional<std::pair<float, float>>& p) {
        return p && p->first >= 0.f && p->first < 540.f && p->second >= 0.f && p->second < 960.f;
    };
    Floor* mine = gc->MyTower()->GetFloor(0);
    EXPECT_TRUE(inView(SimulateTouchPoint(mine)));
    EXPECT_TRUE(inView(SimulateTouchPoint(gc->EnemyTowers()[1].Get()->GetFloor(0)))) << "the strip that shows is touched";
    // Stricter than "not in view": there must be no touch point at all, not one outside the
    // screen.
    EXPECT_FALSE(SimulateTouchPoint(gc->EnemyTowers()[2].Get()->GetFloor(0))) << "a floor past the edge is not";
    // The camera looking past the hero's tower: his floors can no longer be touched.
    engine::Node* cam = engine::Camera::Main()->GetNode();
    // The towers stay put and the view moves, so this shows that touch points follow the current
    // camera and not the place where the level was built.
    cam->SetPosition(cam->Position() + engine::Vec3{40.f, 0.f, 0.f});
    EXPECT_FALSE(SimulateTouchPoint(mine));
}

// --- the largest numbers a sheet can hold stay apart -------------------------------------------

class LargestNumbersLayout : public SimTest {};

// Uses the widest strengths an int can show, since wide texts are the likeliest to collide. Frames
// are captured directly through BattleLayout here, not read from the JSON report.
TEST_F(LargestNumbersLayout, TenDigitsAndASignNeverMerge) {
    struct Case {
        const char* what;
        std::string sheet;
        std::string taps;
    };
    // The largest 32-bit int and its negative: ten digits, and eleven characters with the sign.
    const std::string kMax = "2147483647", kMin = "-2147483647";
    const Case cases[] = {
        {"two occupants, as built", Level(1, 4, {"MC," + kMax + ",SWORD_1/SWORD_2," + kMin + "/2147483646"}), ""},
        {"the hero visits two", Level(1, 4, {",,SWORD_1," + kMax, "MC," + kMax + ",SWORD_1/SWORD_2," + kMin + "/2147483646"}),
         "e0"},
        {"the hero visits three", Level(1, 4, {",,SWORD_1," + kMax,
                                               "MC," + kMax + ",SWORD_1/SWORD_2/SWORD_3," + kMin + "/2147483646/2147483645"}),
         "e0"},
    };
    namespace fs = std::filesystem;
    for (const auto& c : cases) {
        // All cases share one file name; opening the stream for writing truncates what the case
        // before left.
        fs::path file = fs::temp_directory_path() / ("ss-layout-max-" + std::to_string(::getpid()) + ".csv");
        std::ofstream(file) << c.sheet;
        files.push_back(file);
        SimulateOptions o;
        o.sheet = file.string();
        o.level = 1;
        o.taps = c.taps;
        o.seed = 7;
        std::vector<std::string> faults;
        int texts = 0;
        auto check = [&](const char* when) {
            BattleLayout layout = BattleLayout::Capture();
            // Adds one for each text of ten or more characters, summed over all captures of the
            // case. It guards against a pass in which the long numbers were never shown.
            for (auto& t : layout.texts) texts += t.text.size() >= 10;
            // Texts and badges: a new kind's introduction may cover the floors here, as it should.
            BattleLayout::Checks checks;
            checks.floors = false;
            for (auto& f : BattleLayout::Faults(layout, checks)) faults.push_back(std::string(when) + ": " + f);
        };
        o.observe = [&](size_t, SimulateOptions::Moment m) { check(SimulateOptions::MomentName(m)); };
        std::ostringstream out, err;
        ASSERT_EQ(RunSimulate(o, out, err), 0) << c.what << ": " << err.str();
        // The observer covers moments during the run; this looks at the state it ends in, which
        // matters most for the case without taps.
        check("after the taps");
        EXPECT_GE(texts, 2) << c.what << ": the long numbers are on screen";
        for (auto& f : faults) ADD_FAILURE() << c.what << ", " << f;
        engine::Engine::Get().Reset();
    }
}

// --- a tap that does not count shows why, and changes nothing -------------------------------------

class TapFeedbackTest : public SimTest {};

// Rows run from the top floor down, so e4 is the first row of the first tower, and the second
// tower has an occupant in the bottom row alone. Both taps must be refused, each with its own
// visible answer.
TEST_F(TapFeedbackTest, LockedFloorShakesItsPadlockAndAFartherTowerNudgesTheNearest) {
    const std::string sheet = Level(1, 6, {",,SWORD_1,10,,", ",,SWORD_1,10,,", ",,SWORD_1,10,,", ",,SWORD_1,10,,",
                                           "MC,100,SWORD_1,10,SWORD_2,20"});
    // A locked floor: the tap is refused and its padlock swings off its rest for a moment.
    json r = Simulate(sheet, 1, "e4~0.08");
    ASSERT_EQ(r["taps"][0]["accepted"], false);
    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc && !gc->EnemyTowers().empty());
    Floor* locked = gc->EnemyTowers().front().Get()->GetFloor(4);
    ASSERT_TRUE(locked && locked->lockSprite.Get() && locked->IsLockShowing());
    const float rest = 0.f;  // the lock rests at the floor's centre line
    // The absolute value accepts a swing to either side.
    EXPECT_GT(std::fabs(locked->lockSprite.Get()->LocalPosition().x - rest), 1e-3f) << "the padlock shakes";
    engine::Engine::Get().RunFor(0.5f);
    EXPECT_FLOAT_EQ(locked->lockSprite.Get()->LocalPosition().x, rest) << "and comes back to rest";
    EXPECT_FALSE(gc->IsFighting()) << "nothing started";
    engine::Engine::Get().Reset();

    // The second tower while the first stands: the nearest tower's highlight shows, then fades.
    r = Simulate(sheet, 1, "e1.0~0.1");
    ASSERT_EQ(r["taps"][0]["accepted"], false);
    // Fetched again because the reset and the new run have replaced the game the earlier pointer
    // belonged to.
    gc = GameController::Instance();
    engine::Node* glow = gc->EnemyTowers().front().Get()->GetNode()->Find("TapHighlight");
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->ActiveSelf());
    engine::Engine::Get().RunFor(0.5f);
    EXPECT_FALSE(glow->ActiveSelf());
}

// --- the hero lands on his floor, the win shows its last gain --------------------------------

class HeroLandingTest : public SimTest {};

TEST_F(HeroLandingTest, FeetOnTheFloorAfterAJumpBackThatGrowsTheTower) {
    // Clearing the floor grows the hero's tower under him while he lands.
    std::string sheet = Level(1, 4, {",,SWORD_1,90", "MC,100,SWORD_1,40"}) + Level(2, 4, {"MC,100,SWORD_1,5"});
    std::vector<float> gaps;
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("ss-layout-feet-" + std::to_string(::getpid()) + ".csv");
    std::ofstream(file) << sheet;
    files.push_back(file);
    SimulateOptions o;
    o.sheet = file.string();
    o.level = 1;
    o.taps = "e0";
    o.seed = 7;
    // The larger of the x and y distances between the hero and his landing point; depth is
    // ignored. If anything needed is absent it returns 99, far above the 0.02 limit, so a missing
    // hero fails the test instead of passing as a gap of zero.
    auto feetGap = [] {
        GameController* gc = GameController::Instance();
        Player* hero = gc ? gc->Hero() : nullptr;
        Floor* home = gc ? gc->LastMyFloor() : nullptr;
        if (!hero || !home || !home->playerPositionJumpBack.Get()) return 99.f;
        engine::Vec3 d = hero->Position() - home->playerPositionJumpBack.Get()->Position();
        return std::max(std::fabs(d.x), std::fabs(d.y));
    };
    // One tap makes one turn, which is why exactly one gap is expected below.
    o.observe = [&](size_t, SimulateOptions::Moment moment) {
        if (moment == SimulateOptions::Moment::TURN_END) gaps.push_back(feetGap());
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
    json r = json::parse(out.str());
    // The sheet gives the hero two floors, so three show that the tower did grow; without that the
    // landing check would not cover the case it is meant for.
    ASSERT_EQ(r["myTower"]["floors"].size(), 3u) << "the tower grew";
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_LT(gaps[0], 0.02f) << "the hero stands on his landing point at the end of the turn";
    // And stays there: nothing moves him until the next tap.
    engine::Engine::Get().RunFor(1.f);
    EXPECT_LT(feetGap(), 0.02f);
}

TEST_F(HeroLandingTest, TheLastGainShowsBeforeTheLevelCloses) {
    // 10 beats 3 (13), 7 (20), then 15: the win must read 35 before the transition.
    json r = Simulate(Level(1, 4, {",,SWORD_1,15", ",,SWORD_1,7", "MC,10,SWORD_1,3"}) + Level(2, 4, {"MC,100,SWORD_1,5"}),
                      1, "e0,e0,e0");
    ASSERT_EQ(r["outcome"], "won");
    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc && gc->Screens().intro.Get());
    Intro* intro = gc->Screens().intro.Get();
    // Meanwhile the last kill's droplets fly to the hero: none falls off the screen.
    int offScreen = 0, seen = 0;
    auto dropsOnScreen = [&] {
        auto* blood = BloodEffectController::Instance();
        engine::Camera* cam = engine::Camera::Main();
        if (!blood || !cam) return;
        engine::Rect view = cam->VisibleWorldRect();
        for (auto& ref : blood->pools)
            if (BloodEffect* drop = ref.Get(); drop && !drop->IsAvailable()) {
                // Counts sightings, not droplets: one droplet in flight is counted again at each
                // poll. It must end above zero, or the off-screen check would have had nothing to
                // look at.
                ++seen;
                // World y grows upwards, so view.y is the bottom edge and a smaller y means the
                // droplet has dropped out of view.
                offScreen += drop->GetNode()->Position().y < view.y;
            }
    };
    // The skin popup comes first; its next-level button closes the level.
    PopupSkin* skins = gc->Screens().popupSkin.Get();
    ASSERT_TRUE(skins);
    // The droplets are inspected inside the wait condition, so they are sampled all through the
    // flight and not just once the popup is up.
    ASSERT_TRUE(engine::Engine::Get().RunUntil([&] {
        dropsOnScreen();
        return skins->IsShown();
    }, 5.f));
    EXPECT_GT(seen, 0) << "the kill bled";
    EXPECT_EQ(offScreen, 0) << "droplets fell below the screen";
    skins->OnNextLevelButtonClick();
    // Stops as soon as the intro reports Close, so the number is read when the transition begins,
    // not after it has had time to catch up.
    bool closing = engine::Engine::Get().RunUntil([&] { return intro->State() == IntroState::Close; }, 5.f);
    ASSERT_TRUE(closing) << "the win closes the level";
    Player* hero = gc->Hero();
    ASSERT_TRUE(hero);
    // The strength and the text showing it are checked separately: 10 + 3 + 7 + 15 = 35 may
    // already be stored while the label is still counting up.
    EXPECT_EQ(hero->strength, 35);
    ASSERT_TRUE(hero->strengthText.Get());
    EXPECT_EQ(hero->strengthText.Get()->text, "35") << "the gain has counted up when the transition starts";
}

}  // namespace

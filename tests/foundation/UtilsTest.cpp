/*
 * Checks the Utils helpers, together with Singleton and DelayFunctionHelper, on an engine supplied
 * by the EngineTest fixture. The calendar tests replace the clock through SetClockForTests and
 * read or write the first-run stamp in the "Day0" preference. The scene tests build nodes and then
 * advance frames or scaled time before looking, since deferred destruction, timers and pointer
 * moves take effect while frames run.
 */
#include "foundation/Utils.h"

#include <ctime>
#include <set>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/TapArea.h"
#include "engine/ui/UI.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILayoutGroup.h"
#include "engine/ui/UIScrollView.h"
#include "foundation/DelayFunctionHelper.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Singleton.h"
#include "support/EngineFixture.h"

namespace {
enum class Fruit { APPLE, DRAGON_FRUIT };
class Controller : public Singleton<Controller> {};

// mktime reads the fields as local time, so the cases hold in whatever time zone the tests run.
int64_t LocalStamp(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: March 2026 becomes 126 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // -1 lets mktime work out daylight saving; the zero left by t{} would claim standard time and
    // shift summer stamps by an hour.
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t));
}
}  // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a scope
// enclosing its primary template. The names follow the order of the enumerators, so index 1 is
// DRAGON_FRUIT.
template <> struct EnumNames<Fruit> {
    static constexpr std::array<std::string_view, 2> names{"APPLE", "DRAGON_FRUIT"};
};

class UtilsTest : public EngineTest {
protected:
    void TearDown() override {
        // Drops the clock override, so a date set by one test cannot reach the next.
        Utils::SetClockForTests(std::nullopt);
        EngineTest::TearDown();
    }
};

TEST_F(UtilsTest, ToEnumIgnoresCaseAndReportsUnknownNames) {
    EXPECT_EQ(Utils::ToEnum<Fruit>("dragon_fruit"), Fruit::DRAGON_FRUIT);
    EXPECT_EQ(Utils::ToEnum<Fruit>("DRAGON_FRUIT"), Fruit::DRAGON_FRUIT);
    EXPECT_EQ(Utils::ToEnum<Fruit>("Apple"), Fruit::APPLE);
    // The whole name has to match; a known name with something after it is not enough.
    EXPECT_FALSE(Utils::ToEnum<Fruit>("APPLES").has_value());
    EXPECT_FALSE(Utils::ToEnum<Fruit>("").has_value());
}

TEST_F(UtilsTest, IsDay0FollowsTheLocalCalendarDay) {
    EXPECT_TRUE(Utils::IsDay0()) << "before the first-run stamp exists";
    int64_t firstRun = LocalStamp(2026, 3, 14, 23, 0);
    PPrefWrapper::SetInt("Day0", int(firstRun));
    struct Case { int64_t now; bool day0; const char* what; };
    // The past-midnight case rules out a 24-hour window, and the last two rule out comparing the
    // day of the month alone or the date without its year.
    const Case cases[] = {
        {LocalStamp(2026, 3, 14, 23, 59), true, "same evening"},
        {LocalStamp(2026, 3, 15, 0, 1), false, "two hours later, past midnight"},
        {LocalStamp(2026, 4, 14, 23, 0), false, "same day of another month"},
        {LocalStamp(2027, 3, 14, 12, 0), false, "same date next year"},
    };
    for (const auto& c : cases) {
        Utils::SetClockForTests(c.now);
        EXPECT_EQ(Utils::IsDay0(), c.day0) << c.what;
    }
}

TEST_F(UtilsTest, FirstRunStampSurvives2038) {
    struct Case { const char* what; int64_t firstRun; int64_t later; };
    const Case cases[] = {
        {"an ordinary first run", LocalStamp(2026, 12, 23, 9, 0), LocalStamp(2027, 6, 1, 9, 0)},
        {"the last second that fits", INT64_C(2147483647), INT64_C(2147483647) + 86400},
        {"the first second past it", INT64_C(2147483648), INT64_C(2147483648) + 3600},
        {"first run before, read after", LocalStamp(2037, 12, 31, 12, 0), LocalStamp(2040, 1, 1, 12, 0)},
        {"a first run in 2090", LocalStamp(2090, 5, 5, 5, 5), LocalStamp(2091, 5, 5, 5, 5)},
    };
    for (const auto& c : cases) {
        // The preference holds a 32-bit int, so 2147483648 is stored as -2147483648. Day0TimeStamp
        // gets the time of reading as second argument to recover the full stamp. A first run in
        // 2037 read in 2040 must come back unchanged, so a late reading time alone is no reason to
        // add 4294967296.
        int stored = Utils::Day0Value(c.firstRun);
        // -1 is kept free to mean that no stamp has been written, which is why 4294967295, whose
        // low 32 bits read as -1, is stored as -2 below.
        EXPECT_NE(stored, -1) << c.what;
        EXPECT_EQ(Utils::Day0TimeStamp(stored, c.firstRun), c.firstRun) << c.what << ": read the same day";
        EXPECT_EQ(Utils::Day0TimeStamp(stored, c.later), c.firstRun) << c.what << ": read later";
    }
    EXPECT_EQ(Utils::Day0Value(INT64_C(4294967295)), -2) << "the one stamp that truncates to 'none yet' moves a second";
}

TEST_F(UtilsTest, FirstRunIsRecordedOnceAndDay0HoldsAfter2038) {
    int64_t firstRun = LocalStamp(2040, 2, 29, 10, 0);
    Utils::SetClockForTests(firstRun);
    EXPECT_TRUE(Utils::RecordFirstRun());
    int stored = PPrefWrapper::GetInt("Day0", -1);
    EXPECT_LT(stored, 0) << "2040 no longer fits a signed 32-bit stamp; it is kept truncated";
    Utils::SetClockForTests(firstRun + 3600);
    EXPECT_FALSE(Utils::RecordFirstRun()) << "written once";
    // The clock has moved on an hour, so a second write would show up as a different value.
    EXPECT_EQ(PPrefWrapper::GetInt("Day0", -1), stored);
    EXPECT_TRUE(Utils::IsDay0()) << "an hour later, same day";
    Utils::SetClockForTests(LocalStamp(2040, 3, 1, 10, 0));
    EXPECT_FALSE(Utils::IsDay0()) << "the next day";
}

TEST_F(UtilsTest, ShuffleAndPickKeepTheElements) {
    std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
    auto s = Utils::Shuffle(v);
    // Multisets ignore order but count duplicates, so a lost or doubled element fails while any
    // permutation passes.
    EXPECT_EQ(std::multiset<int>(s.begin(), s.end()), std::multiset<int>(v.begin(), v.end()));
    EXPECT_EQ(Utils::PickRandom(v, 3).size(), 3u);
    // Without a count, one element is returned by value; a single-element list makes the random
    // pick predictable.
    EXPECT_EQ(Utils::PickRandom(std::vector<int>{42}), 42);
    EXPECT_THROW(Utils::PickRandom(std::vector<int>{}), std::invalid_argument);
}

TEST_F(UtilsTest, DestroyChildrenLaterOrAtOnce) {
    engine::Node* parent = engine::Node::Create("p");
    for (int i = 0; i < 3; ++i) engine::Node::Create("c" + std::to_string(i), parent);
    Utils::DestroyAllChild(parent);
    EXPECT_EQ(parent->ChildCount(), 3u) << "freed at the end of the frame";
    RunFrames(1);
    EXPECT_EQ(parent->ChildCount(), 0u);
    Utils::DestroyAllChildImmediate(parent);  // nothing to do
    engine::Node::Create("x", parent);
    // No frame runs before the next check: this variant has to empty the parent within the call.
    Utils::DestroyAllChildImmediate(parent);
    EXPECT_EQ(parent->ChildCount(), 0u);
}

TEST_F(UtilsTest, NewestSingletonReplacesTheOlder) {
    auto* first = engine::Node::Create("first")->AddComponent<Controller>();
    EXPECT_EQ(Controller::Instance(), first);
    // Taken before the second controller exists. Afterwards first must not be dereferenced,
    // whereas the Ref can still be tested.
    engine::Ref<engine::Node> firstNode(first->GetNode());
    auto* second = engine::Node::Create("second")->AddComponent<Controller>();
    EXPECT_EQ(Controller::Instance(), second);
    EXPECT_FALSE(firstNode) << "the older one's node is destroyed";
}

TEST_F(UtilsTest, DelayFunctionHelperRunsOnceInScaledTimeUnlessDestroyed) {
    engine::Time::timeScale = 0.5f;
    int ran = 0;
    auto* helper = engine::Node::Create("sound")->AddComponent<DelayFunctionHelper>([&] { ++ran; }, 1.5f);
    helper->StartFunction();
    // At half speed the 1.5 s delay needs 3 s: 2.9 s gives 1.45 scaled seconds, and the next 0.2 s
    // brings it to 1.55.
    RunFor(2.9f);
    EXPECT_EQ(ran, 0);
    RunFor(0.2f);
    EXPECT_EQ(ran, 1);
    RunFor(5.f);
    EXPECT_EQ(ran, 1);
    auto* doomed = engine::Node::Create("doomed")->AddComponent<DelayFunctionHelper>();
    // At half speed this delay takes 0.2 s, well inside the second run below, so a timer outliving
    // its node would raise ran to 2.
    doomed->delayFunction([&] { ++ran; }, 0.1f);
    engine::Node::Destroy(doomed->GetNode());
    RunFor(1.f);
    EXPECT_EQ(ran, 1);
}

TEST_F(UtilsTest, IsMouseOverUIOnlyOverInterfaceElements) {
    engine::Node::Create("Camera")->AddComponent<engine::Camera>()->orthographicSize = 5.f;
    engine::Node* floor = engine::Node::Create("Floor");
    floor->AddComponent<engine::TapArea>(engine::Vec2{4, 4});  // the world under the whole middle
    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::UICanvas>();
    auto* badge = engine::Node::Create("Badge", canvas)->AddComponent<engine::UIImage>();
    badge->SetAnchor({0.5f, 0.5f});
    badge->size = {80, 80};  // canvas centre: over the floor too
    auto pointAt = [](engine::Vec2 p) {
        engine::Input::Push({engine::PointerEvent::Type::Move, p});
        // The move is only queued by Push; a frame has to pass before the pointer position is
        // asked about.
        engine::Engine::Get().RunFrames(1);
    };
    pointAt({270, 480});
    EXPECT_TRUE(Utils::IsMouseOverUI());
    // The badge reaches 40 each way from y 480, so 560 lies beyond its edge.
    pointAt({270, 560});  // the floor only
    EXPECT_FALSE(Utils::IsMouseOverUI());
    badge->GetNode()->SetActive(false);
    pointAt({270, 480});
    EXPECT_FALSE(Utils::IsMouseOverUI());
}

TEST_F(UtilsTest, SnapPositionBringsAChildOfAScrollListIntoView) {
    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::UICanvas>();
    auto* sv = engine::UIScrollView::Build(canvas, {300, 400});
    auto* layout = sv->Content()->GetNode()->AddComponent<engine::UILayoutGroup>();
    layout->spacing = 10;
    std::vector<engine::UIElement*> rows;
    for (int i = 0; i < 8; ++i) {
        auto* row = engine::Node::Create("Row", sv->Content()->GetNode())->AddComponent<engine::UIImage>();
        row->size = {300, 90};
        // With a zero pivot a row's position is its top edge, which is the edge the snap lines up.
        row->pivot = {0.f, 0.f};
        rows.push_back(row);
    }
    // Before any frame: the helper lays the list out itself.
    engine::Vec2 snap = Utils::GetSnapToPositionToBringChildIntoView(sv, rows[5]);
    EXPECT_EQ(snap.x, 0.f);
    // Not limited to the scroll range: eight rows and seven gaps make 790, which is only 390 more
    // than the view of 400.
    EXPECT_EQ(snap.y, -500.f);  // five rows of 90 and five gaps of 10 above it
    sv->Content()->SetPosition(snap);
    // Checks the effect besides the number: once the content is moved by snap, the row's top meets
    // the viewport's top.
    engine::Rect view = sv->Viewport()->CanvasRect(), row = rows[5]->CanvasRect();
    EXPECT_NEAR(row.y, view.y, 0.01f);
    EXPECT_EQ(Utils::GetSnapToPositionToBringChildIntoView(nullptr, rows[0]).y, 0.f);
}

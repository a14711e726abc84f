/*
 * Checks the path of an analytics event from the two manager classes through AnalyticsLog to the
 * provider, the in-memory record and the log file. The file sits beside the preference store, so
 * tests that need it first open the store in a temporary folder; with the store in memory there is
 * no file path. Provider, clock, record and store are shared by the whole program, so the fixture
 * puts them back after each test. Errors raised on the way end up in the log and do not reach the
 * caller.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/GameConstant.h"
#include "foundation/Utils.h"
#include "services/AnalyticsLog.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TrackingKey.h"
#include "services/TrackingManager.h"
#include "support/EngineFixture.h"

namespace {

class AnalyticsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AnalyticsLog::ClearSentEvents();
        AnalyticsLog::SetProviderForTests(nullptr);
    }
    void TearDown() override {
        AnalyticsLog::SetProviderForTests(nullptr);
        AnalyticsLog::ClearSentEvents();
        Utils::SetClockForTests(std::nullopt);
        // The store is closed before its folder is removed, so that it no longer uses files that
        // are about to go.
        engine::PreferenceStore::Get().CloseToMemory();
        if (!dir.empty()) std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    std::filesystem::path OpenStoreOnDisk() {
        // The seed and the test name keep runs and tests apart. The seed can repeat between runs,
        // so leftovers of an earlier run are removed below before the folder is used.
        dir = std::filesystem::temp_directory_path() /
              ("ss-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::PreferenceStore::Get().Open(dir);
        return dir;
    }
    // parse throws on a line that is not whole JSON, so reading the file also proves that each
    // line stands by itself.
    static std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::filesystem::path dir;
};

struct Form {
    const char* what;
    // A plain function pointer is enough because the lambdas in kForms capture nothing.
    void (*send)(const std::string&);
    // The logged line is this prefix followed directly by the event name; error is followed by the
    // exception's text.
    const char* warning;
    const char* error;
};

const Form kForms[] = {
    {"platform, name only", [](const std::string& n) { PlatformAnalyticsManager::LogEvent(n); },
     "[PlatformAnalyticsManager] LogEvent(string eventName) -> eventName = ",
     "[PlatformAnalyticsManager] LogEvent(string eventName) -> Exception: "},
    {"platform, with parameters", [](const std::string& n) { PlatformAnalyticsManager::LogEvent(n, {{"level", 3}}); },
     "[PlatformAnalyticsManager] LogEvent(string eventName, params Parameter[] param) -> eventName = ",
     "[PlatformAnalyticsManager] LogEvent(string eventName, params Parameter[] param) -> Exception: "},
    {"product, name only", [](const std::string& n) { ProductAnalyticsManager::LogEvent(n); },
     "[ProductAnalyticsManager] LogEvent(string eventName) -> eventName = ",
     "[ProductAnalyticsManager] LogEvent(string eventName) -> Exception: "},
    {"product, with parameters",
     [](const std::string& n) { ProductAnalyticsManager::LogEvent(n, {{"level", int64_t{3}}}); },
     "[ProductAnalyticsManager] LogEvent(string eventName, Dictionary<string, object> param) -> eventName = ",
     "[ProductAnalyticsManager] LogEvent(string eventName, Dictionary<string, object> param) -> Exception: "},
};

TEST_F(AnalyticsTest, EachFormLogsItsWarningPrefixAndRecordsTheEvent) {
    for (const Form& f : kForms) {
        AnalyticsLog::ClearSentEvents();
        engine::Log::Capture log;
        f.send("level_start");
        EXPECT_TRUE(log.Contains(std::string(f.warning) + "level_start")) << f.what;
        ASSERT_EQ(AnalyticsLog::SentEvents().size(), 1u) << f.what;
        EXPECT_EQ(AnalyticsLog::SentEvents()[0].name, "level_start") << f.what;
    }
}

TEST_F(AnalyticsTest, AFailingProviderIsLoggedOnceAndNeverReachesTheCaller) {
    AnalyticsLog::SetProviderForTests([](const AnalyticsEvent&) { throw std::runtime_error("sdk down"); });
    for (const Form& f : kForms) {
        engine::Log::Capture log;
        EXPECT_NO_THROW(f.send("level_win")) << f.what;
        EXPECT_EQ(log.Count(std::string(f.error) + "sdk down"), 1u) << f.what;
        size_t errors = 0;
        // Adds a bool per line, which counts the error lines: the failure must be reported once,
        // with no second error beside it.
        for (const auto& line : log.Lines()) errors += line.level == spdlog::level::err;
        EXPECT_EQ(errors, 1u) << f.what;
    }
    // Throws something that is not a std::exception, so there is no message to add; the prefix
    // must still be logged.
    AnalyticsLog::SetProviderForTests([](const AnalyticsEvent&) { throw 42; });
    engine::Log::Capture log;
    EXPECT_NO_THROW(PlatformAnalyticsManager::LogEvent("x"));
    EXPECT_TRUE(log.Contains("[PlatformAnalyticsManager] LogEvent(string eventName) -> Exception: "));
}

TEST_F(AnalyticsTest, ANameThatIsNotUtf8IsDroppedWithAnErrorInsteadOfThrowing) {
    std::filesystem::path file = OpenStoreOnDisk() / AnalyticsLog::kFileName;
    engine::Log::Capture log;
    // The bytes 0xff and 0xfe cannot occur in UTF-8, and nlohmann::json throws by default when
    // asked to write such a string.
    EXPECT_NO_THROW(ProductAnalyticsManager::LogEvent(std::string("bad\xff\xfe")));
    EXPECT_TRUE(log.Contains("[ProductAnalyticsManager] LogEvent(string eventName) -> Exception: "));
    EXPECT_TRUE(AnalyticsLog::SentEvents().empty());
    // A valid event afterwards shows that the file is still usable; had part of the bad line been
    // written, ReadLines would throw or find more than one line.
    PlatformAnalyticsManager::LogEvent("after");
    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u) << "the bad event leaves no broken line behind";
    EXPECT_EQ(lines[0]["name"], "after");
}

TEST_F(AnalyticsTest, EventsAppendOneJsonLineEachBesideThePreferenceFile) {
    std::filesystem::path file = OpenStoreOnDisk() / AnalyticsLog::kFileName;
    EXPECT_EQ(AnalyticsLog::FilePath(), file);
    PlatformAnalyticsManager::LogEvent("level_win", {{"level", 3}});
    PlatformAnalyticsManager::LogEvent("unlock_hero", {{"hero_name", "gao_blue"}});
    ProductAnalyticsManager::LogEvent("level_3_win");
    ProductAnalyticsManager::LogEvent("level_win", {{"level", int64_t{3}}});

    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"service":"platform","name":"level_win","params":{"level":3}})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(
                            R"({"service":"platform","name":"unlock_hero","params":{"hero_name":"gao_blue"}})"));
    EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"service":"product","name":"level_3_win","params":{}})"));
    EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"service":"product","name":"level_win","params":{"level":3}})"));
    ASSERT_EQ(AnalyticsLog::SentEvents().size(), 4u);
    // The record in memory and the line on disk must describe the same event, parameters included.
    EXPECT_EQ(AnalyticsLog::SentEvents()[1].ToJson(), lines[1]);
}

TEST_F(AnalyticsTest, AnInMemoryStoreKeepsEventsInMemoryOnly) {
    EXPECT_TRUE(AnalyticsLog::FilePath().empty());
    PlatformAnalyticsManager::LogEvent("level_start", {{"level", 1}});
    ASSERT_EQ(AnalyticsLog::SentEvents().size(), 1u);
    EXPECT_EQ(AnalyticsLog::SentEvents()[0].service, "platform");
    EXPECT_EQ(std::get<int64_t>(AnalyticsLog::SentEvents()[0].params.at("level")), 1);
    AnalyticsLog::ClearSentEvents();
    EXPECT_TRUE(AnalyticsLog::SentEvents().empty());
}

// A session sends events for as long as it is played; the record of them stays bounded and
// keeps the newest.
TEST_F(AnalyticsTest, TheInMemoryRecordKeepsOnlyTheLatestEvents) {
    // Well past the limit, so older events must have been dropped.
    const int sent = int(AnalyticsLog::kKeptEvents) * 3 + 7;
    for (int i = 1; i <= sent; ++i) AnalyticsLog::Send({AnalyticsLog::kPlatform, "level_start", {{"level", int64_t(i)}}});
    const auto& kept = AnalyticsLog::SentEvents();
    ASSERT_LE(kept.size(), AnalyticsLog::kKeptEvents);
    // The record may be cut in larger steps, down to half the limit, so its exact size is not
    // fixed.
    ASSERT_GE(kept.size(), AnalyticsLog::kKeptEvents / 2);
    // The last entry must be the newest and the ones before it must count down without a gap: with
    // 10 kept and 37 sent, index 9 holds 37 and index 0 holds 28.
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(std::get<int64_t>(kept[i].params.at("level")), sent - int64_t(kept.size() - 1 - i)) << i;
}

TEST_F(AnalyticsTest, Day0EventsGoToBothServicesOnTheFirstDayOnly) {
    const int64_t firstRun = 1'700'000'000;  // a fixed moment; days are counted in local time
    // The preference holds an int; 1,700,000,000 still fits in 32 bits, whose largest signed value
    // is 2,147,483,647.
    PPrefWrapper::SetInt(GameConstant::PPrefKey::Day0, static_cast<int>(firstRun));
    // Two days instead of one: 172,800 s later is another date in any time zone, even when the
    // clocks change.
    struct Case {
        const char* what;
        int64_t now;
        bool sent;
    } cases[] = {
        {"same moment", firstRun, true},
        {"two days later", firstRun + 2 * 86400, false},
    };
    for (const Case& c : cases) {
        AnalyticsLog::ClearSentEvents();
        Utils::SetClockForTests(c.now);
        TrackingManager::TrackDay0Event("d0_level3_win");
        const auto& sent = AnalyticsLog::SentEvents();
        if (!c.sent) {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 2u) << c.what;
        EXPECT_EQ(sent[0], (AnalyticsEvent{"platform", "d0_level3_win", {}}));
        EXPECT_EQ(sent[1], (AnalyticsEvent{"product", "d0_level3_win", {}}));
    }
}

TEST_F(AnalyticsTest, TheLogRotatesAtItsSizeLimitKeepingOnePreviousFile) {
    auto d = OpenStoreOnDisk();
    // A small limit makes rotation happen several times: a line such as the one for event_10 takes
    // 52 bytes and its line break, so about seven fit into 400.
    AnalyticsLog::SetMaxLogBytesForTests(400);
    for (int i = 0; i < 40; ++i) PlatformAnalyticsManager::LogEvent("event_" + std::to_string(i));
    // Put back before the checks, because a failing ASSERT leaves the test at once and the limit
    // would stay at 400 for later tests.
    AnalyticsLog::SetMaxLogBytesForTests(AnalyticsLog::kMaxLogBytes);
    auto current = ReadLines(d / AnalyticsLog::kFileName);
    auto previous = ReadLines(d / AnalyticsLog::kPreviousFileName);
    EXPECT_LE(std::filesystem::file_size(d / AnalyticsLog::kFileName), 400u);
    EXPECT_LE(std::filesystem::file_size(d / AnalyticsLog::kPreviousFileName), 400u);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    EXPECT_EQ(current.back()["name"], "event_39");
    // The two files hold the newest events without a gap: previous ends where current begins.
    int lastOfPrevious = std::stoi(previous.back()["name"].get<std::string>().substr(6));
    // substr(6) skips event_ and leaves the number.
    int firstOfCurrent = std::stoi(current.front()["name"].get<std::string>().substr(6));
    EXPECT_EQ(firstOfCurrent, lastOfPrevious + 1);
    size_t files = 0;
    // rfind with position 0 tests for a prefix, so further copies of the log with a longer name
    // would be counted too.
    for (auto& entry : std::filesystem::directory_iterator(d))
        if (entry.path().filename().string().rfind("analytics.jsonl", 0) == 0) ++files;
    EXPECT_EQ(files, 2u);
}

}  // namespace

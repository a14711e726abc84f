/*
 * Runs the configuration component against a local HTTP server or a file and checks which values
 * its public fields end up with. A test publishes a document with Serve, which also points the
 * build settings at the server, then calls Run, which resets the service and the engine and steps
 * frames until the values are applied. The preference store stays open across those resets, so a
 * later Run can find what an earlier one cached. The last two tests need no fixture and check the
 * document parser and the value conversions directly.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Node.h"
#include "foundation/BuildSettings.h"
#include "services/GameConfigController.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/RemoteConfig.h"
#include "services/RemoteConfigService.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"

namespace {

class GameConfigControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("ss-remote-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that died before TearDown leaves its directory behind. Its stored values could
        // then pass for cached ones where a test expects the defaults.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::PreferenceStore::Get().Open(dir);
        RemoteConfigService::Get().ResetForTests();
        PlatformAnalyticsManager::SetServicesReady(true);
        // The handler runs on a thread of the server while the test runs on its own, hence the
        // atomic counters and the lock around the string.
        server.http.Get("/config", [this](const httplib::Request&, httplib::Response& r) {
            ++requests;
            r.status = status.load();
            std::lock_guard lock(mutex);
            r.set_content(document, "application/json");
        });
        server.Start();
    }
    void TearDown() override {
        // The server stops first because its handler uses members of this fixture.
        server.Stop();
        PlatformAnalyticsManager::SetServicesReady(false);
        RemoteConfigService::Get().ResetForTests();
        BuildSettings::SetForTests(nlohmann::json::object());
        engine::PreferenceStore::Get().CloseToMemory();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    // Sends nothing itself: the next Run makes the request. It overwrites the whole build
    // settings, so a test that wants another address has to set it after this call.
    void Serve(const std::string& doc, int code = 200) {
        std::lock_guard lock(mutex);
        document = doc;
        status = code;
        BuildSettings::SetForTests({{SettingKey::RemoteConfigUrl, server.Url("/config")}});
    }
    // A new run: a fresh service state and a fresh controller that has applied its values.
    GameConfigController* Run() {
        RemoteConfigService::Get().ResetForTests();
        engine::Engine::Get().Reset();
        auto* c = engine::Node::Create("Config")->AddComponent<GameConfigController>();
        // The fetch needs real time as well as frames, so each turn runs one frame and sleeps a
        // millisecond. The deadline turns a fetch that never ends into a failed check instead of a
        // hang.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!c->Applied() && std::chrono::steady_clock::now() < end) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(c->Applied());
        // Read the component before calling Run again, which resets the engine it lives in.
        return c;
    }
    // The numbers are written out rather than taken from Defaults(), so a changed default fails
    // here.
    static void ExpectDefaults(const GameConfigController& c) {
        EXPECT_EQ(c.LevelToStartShowAd, 2);
        EXPECT_EQ(c.D0_ShowAdEveryXTries, 3);
        EXPECT_EQ(c.ShowAdEveryXTries, 2);
        EXPECT_EQ(c.AdInterval, 20);
        EXPECT_TRUE(c.Rating_Enable);
        EXPECT_FALSE(c.Rating_PrePopup);
        EXPECT_EQ(c.Rating_AtLevels, (std::vector<int>{5, 14}));
        EXPECT_FALSE(c.enableAOA);
        EXPECT_FALSE(c.showAOAOnFirstLaunch);
    }

    LocalHttpServer server;
    std::mutex mutex;
    std::string document;
    std::atomic<int> status{200};
    // Counts hits on /config only; a request to another path, such as /moved below, leaves it
    // alone.
    std::atomic<int> requests{0};
    std::filesystem::path dir;
};

TEST_F(GameConfigControllerTest, DefaultsAreRegisteredInOrderWithTheRatingLevelsAsCompactJson) {
    auto d = GameConfigController::Defaults();
    std::vector<std::string> keys;
    for (auto& [k, v] : d) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"LevelToStartShowAd", "D0_ShowAdEveryXTries", "ShowAdEveryXTries",
                                              "AdInterval", "showAOAOnFirstLaunch", "Rating_Enable", "Rating_PrePopup",
                                              "Rating_AtLevels", "enableAOA"}));
    // Index 7 is Rating_AtLevels in the list above. The levels travel as a string because a
    // document may hold scalars only, and a real array would make the parser refuse it.
    EXPECT_EQ(d[7].second, "[5,14]");
    EXPECT_TRUE(d[0].second.is_number_integer());
    EXPECT_TRUE(d[4].second.is_boolean());
}

TEST_F(GameConfigControllerTest, OfflineFirstRunGivesTheDefaultsThenAnOnlineRunIsCachedForTheNextOfflineOne) {
    ExpectDefaults(*Run());  // no source at all

    // 4294967303 is 2^32 + 7, so keeping the low 32 bits leaves 7. The "true" and "6" are strings
    // that must still be read as a boolean and a number.
    Serve(R"({"LevelToStartShowAd":4,"AdInterval":4294967303,"Rating_AtLevels":"[3,7,20]",
              "enableAOA":true,"Rating_PrePopup":"true","ShowAdEveryXTries":"6"})");
    auto* online = Run();
    EXPECT_EQ(online->LevelToStartShowAd, 4);
    EXPECT_EQ(online->AdInterval, 7) << "a 64-bit value keeps its low 32 bits";
    EXPECT_EQ(online->ShowAdEveryXTries, 6);
    EXPECT_EQ(online->Rating_AtLevels, (std::vector<int>{3, 7, 20}));
    EXPECT_TRUE(online->enableAOA);
    EXPECT_TRUE(online->Rating_PrePopup);
    EXPECT_EQ(online->D0_ShowAdEveryXTries, 3) << "a key the document lacks keeps its default";
    EXPECT_EQ(requests.load(), 1) << "fetch-and-activate right after the fetch reuses it";

    // The body is a valid empty document, so only the status marks the failure. Were it accepted,
    // AdInterval could fall back to 20 instead of staying at the cached 7.
    Serve("{}", 500);  // the next run cannot reach the service
    auto* offline = Run();
    EXPECT_EQ(offline->AdInterval, 7);
    EXPECT_EQ(offline->Rating_AtLevels, (std::vector<int>{3, 7, 20}));
    EXPECT_TRUE(offline->enableAOA);
}

// Each failure is said once, clearly; a redirect (here to another host name of this machine)
// is not followed, so its values are neither used nor cached for the next start.
TEST_F(GameConfigControllerTest, FailuresAreLoggedOnceAndARedirectIsNeitherFollowedNorCached) {
    struct Case {
        const char* what;
        int status;
        const char* document;
        const char* line;
    } cases[] = {
        {"a server error", 500, "{}", "cannot fetch the configuration from"},
        {"a document that is no flat object", 200, "[1,2]", "is not a flat JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(c.document, c.status);
        // A new capture for each case, so the count of one does not include the lines of the case
        // before.
        engine::Log::Capture log;
        ExpectDefaults(*Run());
        EXPECT_EQ(log.Count(c.line), 1u) << "the fetch and the fetch-and-activate fail alike: one line";
    }
    server.http.Get("/moved", [this](const httplib::Request&, httplib::Response& r) {
        r.status = 302;
        r.set_header("Location", "http://localhost:" + std::to_string(server.Port()) + "/config");
    });
    Serve(R"({"LevelToStartShowAd":9})");
    // The two cases above already hit /config. From zero, a hit can only mean that the redirect
    // was followed.
    requests = 0;
    // Must come after Serve, which has just set the address to /config; the other way round the
    // run would fetch the 9 directly.
    BuildSettings::SetForTests({{SettingKey::RemoteConfigUrl, server.Url("/moved")}});
    engine::Log::Capture log;
    ExpectDefaults(*Run());
    EXPECT_EQ(requests.load(), 0) << "the redirect was followed";
    EXPECT_EQ(log.Count("a redirect, not followed"), 1u);
    BuildSettings::SetForTests(nlohmann::json::object());
    ExpectDefaults(*Run());  // offline: nothing from the other host was cached
}

TEST_F(GameConfigControllerTest, RatingLevelsThatAreNoIntegerArrayFallBackAndTheSwitchAfterThemIsStillRead) {
    // 4294967296 is 2^32 and -2147483649 is one below the smallest 32-bit integer. Unlike
    // AdInterval, a level out of range is not cut to its low bits: it rejects the whole list, even
    // when a valid 5 stands before it.
    for (const char* levels : {R"("[3,\"x\"]")", R"("5")", R"("{}")", R"("[1.5]")", R"("[4294967296]")", R"("[5,-2147483649]")", R"("")"}) {
        SCOPED_TRACE(levels);
        // enableAOA comes right after Rating_AtLevels in the order of Defaults(), and its default
        // is false. Reading true shows that a bad list does not end the reading.
        Serve(std::string(R"({"enableAOA":true,"Rating_AtLevels":)") + levels + "}");
        auto* c = Run();
        EXPECT_EQ(c->Rating_AtLevels, (std::vector<int>{5, 14}));
        EXPECT_TRUE(c->enableAOA);
    }
}

TEST_F(GameConfigControllerTest, NothingIsFetchedBeforeThePlatformIsReadyAndReadersSeeTheInitialValues) {
    Serve(R"({"AdInterval":99})");
    PlatformAnalyticsManager::SetServicesReady(false);
    // Built by hand because Run would wait for values that cannot come while the platform is not
    // ready.
    auto* c = engine::Node::Create("Config")->AddComponent<GameConfigController>();
    RunFor(0.5f);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(c->AdInterval, 20);
    PlatformAnalyticsManager::SetServicesReady(true);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!c->Applied() && std::chrono::steady_clock::now() < end) {
        // Checked before each frame while nothing is applied yet, so a reader sees 20 until the
        // switch to 99 and nothing in between.
        EXPECT_EQ(c->AdInterval, 20);
        RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(c->AdInterval, 99);
}

TEST_F(GameConfigControllerTest, AFileSourceIsReadLikeTheService) {
    // The temporary stream closes at the end of this statement, so the file is complete before Run
    // reads it. Both values differ from their defaults, and the 1 has to be read as true.
    std::ofstream(dir / "remote.json") << R"({"Rating_Enable":false,"showAOAOnFirstLaunch":1})";
    BuildSettings::SetForTests({{SettingKey::RemoteConfigFile, (dir / "remote.json").string()}});
    auto* c = Run();
    EXPECT_FALSE(c->Rating_Enable);
    EXPECT_TRUE(c->showAOAOnFirstLaunch);
}

TEST(RemoteConfigDocument, OnlyFlatObjectsOfScalarsAreDocuments) {
    struct Case {
        const char* text;
        bool document;
    };
    // Valid JSON is not enough: a nested value, a fraction, a null or an empty key refuses the
    // whole document. An object without keys is still a document.
    const Case cases[] = {
        {R"({"a":1,"b":true,"c":"x"})", true}, {"{}", true},
        {R"({"a":{"b":1}})", false},           {R"({"a":[1]})", false},
        {R"({"a":1.5})", false},               {R"({"a":null})", false},
        {R"({"":1})", false},                  {"[1]", false},
        {"", false},                           {R"({"a":1)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoteConfig::Parse(c.text).has_value(), c.document) << c.text;
    EXPECT_FALSE(RemoteConfig::Parse(std::string(RemoteConfig::kMaxDocumentBytes + 1, ' ')).has_value());
}

TEST(RemoteConfigDocument, ValuesReadAsTheirTypes) {
    using V = RemoteConfig::Value;
    // 2^40 does not fit 32 bits, so the value itself keeps all 64; the narrowing seen with
    // AdInterval happens later.
    EXPECT_EQ(V{nlohmann::json(int64_t(1) << 40)}.LongValue(), int64_t(1) << 40);
    EXPECT_EQ(V{nlohmann::json("-12")}.LongValue(), -12);
    EXPECT_EQ(V{nlohmann::json("12a")}.LongValue(), std::nullopt);
    // 2^63 is one more than the largest signed 64-bit number, so there is no value rather than a
    // negative one.
    EXPECT_EQ(V{nlohmann::json(uint64_t(1) << 63)}.LongValue(), std::nullopt);
    EXPECT_EQ(V{nlohmann::json(true)}.LongValue(), std::nullopt);
    EXPECT_EQ(V{nlohmann::json("false")}.BooleanValue(), false);
    // The conversion goes one way: 1 reads as true, but true does not read as a number, and 2 is
    // no boolean.
    EXPECT_EQ(V{nlohmann::json(1)}.BooleanValue(), true);
    EXPECT_EQ(V{nlohmann::json(2)}.BooleanValue(), std::nullopt);
    EXPECT_EQ(V{nlohmann::json("yes")}.BooleanValue(), std::nullopt);
    EXPECT_EQ(V{nlohmann::json(7)}.StringValue(), "7");
    EXPECT_EQ(V{}.StringValue(), "");
}

}  // namespace

/*
 * Checks which settings are accepted, which source wins and what may appear in the log. Parse
 * turns text into kept values and warnings, which tests inspect directly; Load and SetForTests
 * fill the shared store that Has, Text and Number read. That store, the log's list of secrets and
 * an environment variable outlive a single test, so the fixture clears them after each one.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "foundation/BuildSettings.h"
#include "support/HostileFiles.h"

namespace {

class BuildSettingsTest : public ::testing::Test {
protected:
    // Undoes everything that outlives a test in this process, whether or not the test passed.
    // Tests that make no directory leave dir empty, and the removal is skipped for them.
    void TearDown() override {
        BuildSettings::SetForTests(nlohmann::json::object());
        engine::Log::ClearSecretsForTests();
        unsetenv("SPIRESIEGE_SETTINGS");
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // The directory carries the test's name, so different tests do not share files. Leftovers of
    // an interrupted run are deleted first, since an old settings.json would change which file
    // Load picks.
    std::filesystem::path MakeDir() {
        dir = std::filesystem::temp_directory_path() /
              ("ss-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
    std::filesystem::path dir;
};

TEST_F(BuildSettingsTest, EachKeyKeepsOnlyValuesOfItsForm) {
    // One row is one key with one value, and whether Parse keeps it. Pairs differ in a single
    // respect, such as letter case, 44 against 45 characters, or a loopback address against a host
    // name that merely begins with one.
    struct Case {
        const char* key;
        nlohmann::json value;
        bool kept;
    };
    // Parentheses matter: with braces this would be a two-character string made from the code 44
    // and the letter.
    const std::string doc44(44, 'a');
    const Case cases[] = {
        {SettingKey::AttributionApiKey, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true},
        {SettingKey::AttributionApiKey, "abcdefghijklmnopqrstuvwxyz012345", false},
        {SettingKey::AttributionApiKey, "ABC", false},
        {SettingKey::ProductAnalyticsApiKey, "0123456789abcdef0123456789abcdef", true},
        {SettingKey::ProductAnalyticsApiKey, "0123456789ABCDEF0123456789ABCDEF", false},
        {SettingKey::ProductAnalyticsEndpoint, "https://analytics.example.org/batch", true},
        {SettingKey::ProductAnalyticsEndpoint, "http://analytics.example.org/batch", false},
        {SettingKey::ProductAnalyticsEndpoint, "http://127.0.0.1:8080/batch", true},
        {SettingKey::ProductAnalyticsEndpoint, "http://localhost/batch", true},
        {SettingKey::ProductAnalyticsEndpoint, "http://127.0.0.1.evil.org/batch", false},
        {SettingKey::DesignAccessCode, "0420", true},
        {SettingKey::DesignAccessCode, "420", false},
        {SettingKey::DesignAccessCode, 4200, false},
        {SettingKey::DesignDocumentId, doc44, true},
        {SettingKey::DesignDocumentId, doc44 + "b", false},
        {SettingKey::DesignHost, "docs.example.org", true},
        {SettingKey::DesignHost, "docs.example.org/evil", false},
        {SettingKey::PackageId, "com.example.game", true},
        {SettingKey::PackageId, "com.example.game&x=1", false},
        {SettingKey::AppOpenAdUnitIds, nlohmann::json::array({"unit-a", "unit-b"}), true},
        {SettingKey::AppOpenAdUnitIds, "unit-a", false},
        {SettingKey::AdsFillRate, 0.5, true},
        {SettingKey::AdsFillRate, 1.5, false},
        {SettingKey::AdsFailure, "display", true},
        {SettingKey::AdsFailure, "explode", false},
        {SettingKey::AnalyticsCollection, false, true},
        {SettingKey::AnalyticsCollection, "no", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        auto parsed = BuildSettings::Parse(nlohmann::json{{c.key, c.value}}.dump());
        EXPECT_EQ(parsed.values.contains(c.key), c.kept);
        // A rejected value costs exactly one warning, and a kept one costs none.
        EXPECT_EQ(parsed.warnings.size(), c.kept ? 0u : 1u);
        for (const auto& w : parsed.warnings) {
            EXPECT_NE(w.find(c.key), std::string::npos);
            // The warning names the key but must not quote the value. Values of up to four
            // characters are left out because they can occur in the wording by chance, as "no"
            // does in "not".
            if (c.value.is_string() && c.value.get<std::string>().size() > 4) {
                EXPECT_EQ(w.find(c.value.get<std::string>()), std::string::npos) << "a value in a warning";
            }
        }
    }
}

TEST_F(BuildSettingsTest, TextThatIsNoObjectKeepsNothingAndEmptyValuesStayUnset) {
    // The first and third text do not parse at all, while the second and fourth are valid JSON of
    // the wrong type. All four end the same way: no values and one warning.
    for (const char* text : {"", "[1,2]", "{\"design.host\":", "\"text\""}) {
        auto parsed = BuildSettings::Parse(text);
        EXPECT_TRUE(parsed.values.empty()) << text;
        EXPECT_EQ(parsed.warnings.size(), 1u) << text;
    }
    // An empty string or empty array means "not set" and is passed over silently, so the template
    // keys of a settings file can stay in place without noise.
    auto parsed = BuildSettings::Parse(R"({"design.accessCode":"","appOpenAd.adUnitIds":[],"unknown.key":1})");
    EXPECT_TRUE(parsed.values.empty());
    EXPECT_EQ(parsed.warnings.size(), 1u) << "only the unknown key is reported";
}

TEST_F(BuildSettingsTest, SecretValuesNeverReachTheLog) {
    // Filling the store is enough to have the secret keys masked; the test registers nothing with
    // the log itself. The failure mode is no secret and stays readable, and both secrets shrink to
    // three stars, so their lengths do not show.
    BuildSettings::SetForTests({{SettingKey::DesignAccessCode, "7391"},
                                {SettingKey::AttributionApiKey, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
                                {SettingKey::AdsFailure, "load"}});
    engine::Log::Capture log;
    engine::Log::Warning("code {} key {} mode {}", BuildSettings::Text(SettingKey::DesignAccessCode),
                         BuildSettings::Text(SettingKey::AttributionApiKey), BuildSettings::Text(SettingKey::AdsFailure));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "code *** key *** mode load");
}

TEST_F(BuildSettingsTest, TheDataDirectoryFileReplacesTheShippedOneAndTheEnvironmentWinsOverBoth) {
    auto d = MakeDir();
    EXPECT_EQ(BuildSettings::FileFor(d).filename(), "settings.json");
    EXPECT_NE(BuildSettings::FileFor(d).parent_path(), d) << "no file in the data directory: the shipped one";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load reads it. The fill rate of 2 is out of range and is dropped alone; the host beside it
    // is kept.
    std::ofstream(d / "settings.json") << R"({"design.host":"sheets.example.org","ads.fillRate":2})";
    engine::Log::Capture log;
    BuildSettings::Load(d);
    EXPECT_EQ(BuildSettings::Text(SettingKey::DesignHost), "sheets.example.org");
    EXPECT_FALSE(BuildSettings::Has(SettingKey::AdsFillRate));
    // A rejected number behaves like a missing one, so the caller's fallback is returned.
    EXPECT_EQ(BuildSettings::Number(SettingKey::AdsFillRate, 1.0), 1.0);
    EXPECT_EQ(log.Count("\"ads.fillRate\" is not a number from 0 to 1"), 1u);

    std::ofstream(d / "other.json") << R"({"design.host":"other.example.org"})";
    // settings.json is still in the directory, so the second Load has both files to choose from.
    // It also shows that the variable is read on each Load, not once per process.
    setenv("SPIRESIEGE_SETTINGS", (d / "other.json").c_str(), 1);
    BuildSettings::Load(d);
    EXPECT_EQ(BuildSettings::Text(SettingKey::DesignHost), "other.example.org");
}

TEST_F(BuildSettingsTest, TheShippedFileParsesWithoutWarnings) {
    std::ifstream in(std::filesystem::path(SS_SOURCE_ASSET_DIR) / "settings.json");
    // Without this check an unreadable file would give an empty text and fail later with a
    // misleading parse warning.
    ASSERT_TRUE(in);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(BuildSettings::Parse(text).warnings.empty());
}

// A pipe, a device or a huge file as settings.json: refused at once with one warning, and the
// services run with their defaults, as without a file.
TEST_F(BuildSettingsTest, APipeADeviceOrAHugeSettingsFileIsRefusedAtOnce) {
    auto d = MakeDir();
    for (hostile::Kind kind : {hostile::Kind::Fifo, hostile::Kind::DevZero, hostile::Kind::Oversized}) {
        SCOPED_TRACE(hostile::Name(kind));
        // Puts a value in the store first, so its absence at the end proves that a refused file
        // clears old settings instead of leaving them in force.
        BuildSettings::SetForTests({{SettingKey::DesignHost, "before.example.org"}});
        // One byte over the limit is the smallest size that has to be refused.
        hostile::Make(kind, d / "settings.json", BuildSettings::kMaxFileBytes + 1);
        // The first Load runs under a deadline, so a read that blocks on the pipe or runs on
        // without end fails the test instead of stalling it. The second Load repeats the work with
        // the log captured, to count the warning.
        ASSERT_TRUE(hostile::FinishesWithin(10, [&] {
            BuildSettings::Load(d);
            return true;
        })) << "reading the settings hung";
        engine::Log::Capture log;
        BuildSettings::Load(d);
        EXPECT_EQ(log.Count("cannot read the settings file"), 1u);
        EXPECT_FALSE(BuildSettings::Has(SettingKey::DesignHost)) << "defaults, as without a file";
    }
}

}  // namespace

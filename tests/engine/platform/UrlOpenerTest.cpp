/*
 * Checks which addresses are passed to the system's opener and how a refusal is logged. A
 * recording spawner stands in for the real one, so no program is started: it stores each argument
 * list and reports success. Tests call Open, then look at the recorded arguments or the captured
 * log.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/platform/UrlOpener.h"

namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UrlOpener::SetSpawnerForTests([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        });
    }
    // The spawner is static and its lambda holds this fixture's address, so it must be removed
    // before the fixture is destroyed.
    void TearDown() override { engine::UrlOpener::SetSpawnerForTests(nullptr); }
    std::vector<std::vector<std::string>> spawned;
};

TEST_F(UrlOpenerTest, OpensOnlyWebAndStoreAddressesAsOneArgument) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is matched without regard to case and needs something after its slashes. One
    // unsuitable character refuses the whole address: a raw space fails where %20 passes.
    const Case cases[] = {
        {"https://example.org/page?x=1&y=2#top", true},
        {"http://example.org/", true},
        {"HTTPS://example.org/", true},
        {"market://details?id=com.example.game", true},
        {"https://twitter.com/intent/tweet?text=Spire%20Siege&url=https://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"spiresiege://game/gameupdate", false},
        {"ftp://example.org/", false},
        {"https:example.org", false},
        {"https://", false},
        {"no scheme at all", false},
        {"https://example.org/;rm -rf ~", false},
        {"https://example.org/$(reboot)", false},
        {"https://example.org/`id`", false},
        {"https://example.org/a|b", false},
        {"https://example.org/\"quoted\"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nsecond", false},
        {"https://example.org/caf\xc3\xa9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        spawned.clear();
        engine::Log::Capture log;
        EXPECT_EQ(engine::UrlOpener::Open(c.url), c.opened);
        if (c.opened) {
            ASSERT_EQ(spawned.size(), 1u);
            // The address must arrive unchanged, so HTTPS in capitals stays in capitals.
            EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", c.url}));
            EXPECT_FALSE(log.Contains("Refused"));
        } else {
            EXPECT_TRUE(spawned.empty());
            EXPECT_EQ(log.Count("Refused to open the address"), 1u);
        }
    }
}

TEST_F(UrlOpenerTest, ARefusedAddressIsLoggedWithoutRawControlCharacters) {
    engine::Log::Capture log;
    EXPECT_FALSE(engine::UrlOpener::Open("https://example.org/\x1b[2Jboom"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.find('\x1b'), std::string::npos);
    // The doubled backslash searches for four visible characters, a backslash followed by x1b, in
    // place of the single escape byte.
    EXPECT_NE(log.Lines()[0].text.find("\\x1b"), std::string::npos);
}

}  // namespace

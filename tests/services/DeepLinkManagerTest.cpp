/*
 * Checks how a link becomes an action: the parser alone, the subscription list, and a
 * DeepLinkManager with its surroundings replaced. In the manager tests a link given to
 * DynamicLinks::Deliver is handled inside that call; addresses land in opened instead of a
 * browser, and a share reward lands in rewarded only after the game has been paused and resumed.
 * Link, hook, spawner, settings and analytics state is process-wide, so the fixture sets it up
 * before the manager is created and undoes it afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/platform/UrlOpener.h"
#include "foundation/BuildSettings.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "services/AnalyticsLog.h"
#include "services/DeepLink.h"
#include "services/DeepLinkManager.h"
#include "services/DynamicLinks.h"
#include "services/PlatformAnalyticsManager.h"
#include "support/EngineFixture.h"

namespace {

TEST(DeepLinkParse, CommandsAndTheirPieces) {
    using K = DeepLink::Kind;
    struct Case {
        const char* link;
        K kind;
        const char* address;
        const char* skin;
    };
    // The command is matched by its beginning, so openurlX works like openurl, and underscores
    // separate the pieces. An openurl address is everything after the first underscore, so one
    // that ends in _x keeps it. A share link is cut further: with _ZORO_extra_pieces at its end,
    // the address stops before _ZORO, the skin is ZORO and the rest is ignored. A missing address
    // or skin makes the kind None.
    const Case cases[] = {
        {"https://spire.example/gameupdate", K::GameUpdate, "", ""},
        {"spiresiege://link/gameupdate_anything/else", K::GameUpdate, "", ""},
        {"https://spire.example/openurl_https://example.org/a?b=c", K::OpenUrl, "https://example.org/a?b=c", ""},
        {"https://spire.example/openurlX_https://e.org_x", K::OpenUrl, "https://e.org_x", ""},
        {"https://spire.example/openurl", K::None, "", ""},
        {"https://spire.example/twittersharereward_https://share.example/post?t=1_ZORO",
         K::ShareReward, "https://share.example/post?t=1", "ZORO"},
        {"https://spire.example/twittersharereward_https://share.example/p_ZORO_extra_pieces",
         K::ShareReward, "https://share.example/p", "ZORO"},
        {"https://spire.example/twittersharereward_https://share.example/p", K::None, "", ""},
        {"https://spire.example/twittersharereward", K::None, "", ""},
        {"https://spire.example/", K::None, "", ""},
        {"https://spire.example", K::None, "", ""},
        {"gameupdate", K::None, "", ""},
        {"", K::None, "", ""},
        {"https://spire.example/somethingelse_x_y", K::None, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        DeepLink d = DeepLink::Parse(c.link);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.address, c.address);
        EXPECT_EQ(d.skinName, c.skin);
    }
}

// A subscription is its game's: the game's reset ends it, while the launch link, which main sets
// for the process, stays for the next game's subscriber.
TEST(DynamicLinksTest, AGamesSubscriptionsEndWithItsReset) {
    DynamicLinks::ResetForTests();
    DynamicLinks::SetLaunchLink("https://spire.example/gameupdate");
    std::vector<std::string> heard;
    DynamicLinks::Subscribe([&heard](const std::string& link) { heard.push_back(link); });
    ASSERT_EQ(heard.size(), 1u) << "the launch link reaches a new subscriber";
    engine::Engine::Get().Reset();
    DynamicLinks::Deliver("https://spire.example/openurl_https://example.org/");
    EXPECT_EQ(heard.size(), 1u) << "the last game's subscriber heard the next game's link";
    EXPECT_TRUE(DynamicLinks::LaunchLink());
    // The launch link outlives an engine reset, so it is cleared here or a later test's first
    // subscriber could receive it.
    DynamicLinks::ResetForTests();
}

class DeepLinkManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AnalyticsLog::ClearSentEvents();
        DynamicLinks::ResetForTests();
        BuildSettings::SetForTests({{SettingKey::PackageId, "com.example.spire"}});
        engine::UrlOpener::SetSpawnerForTests([this](const std::vector<std::string>& argv) {
            // The second argument is the address. Returning true reports a browser that started,
            // which a share link needs before its reward becomes pending.
            opened.push_back(argv.at(1));
            return true;
        });
        // The first hook decides which skin names exist and compares case, the second pays the
        // skin out. Saving LastSkin happens in this hook, so the tests see the skin worn because
        // of it.
        DeepLinkManager::SetHooks({[](const std::string& name) { return name == "ZORO" || name == "LUNA"; },
                                   [this](const std::string& name) {
                                       PPrefWrapper::SetString(GameConstant::PPrefKey::LastSkin, name);
                                       rewarded.push_back(name);
                                   }});
        PlatformAnalyticsManager::SetServicesReady(true);
        manager = engine::Node::Create("DeepLinks")->AddComponent<DeepLinkManager>();
        // The manager subscribes while frames run and only once the services are ready, so
        // readiness is set before this frame. A Deliver before it would find no subscriber.
        RunFrames(1);
    }
    void TearDown() override {
        PlatformAnalyticsManager::SetServicesReady(false);
        // Hooks and spawner capture this fixture, so they are removed before it is destroyed.
        DeepLinkManager::SetHooks({});
        DynamicLinks::ResetForTests();
        engine::UrlOpener::SetSpawnerForTests(nullptr);
        BuildSettings::SetForTests(nlohmann::json::object());
        engine::Log::ClearSecretsForTests();
        AnalyticsLog::ClearSentEvents();
        EngineTest::TearDown();
    }
    void Resume() {
        engine::Engine::Get().SetApplicationPaused(true);
        engine::Engine::Get().SetApplicationPaused(false);
    }
    std::vector<std::string> EventNames() {
        std::vector<std::string> out;
        for (auto& e : AnalyticsLog::SentEvents()) out.push_back(e.service + ":" + e.name);
        return out;
    }
    DeepLinkManager* manager = nullptr;
    std::vector<std::string> opened;
    std::vector<std::string> rewarded;
};

TEST_F(DeepLinkManagerTest, GameUpdateOpensTheStorePageOfTheGamesOwnPackage) {
    DynamicLinks::Deliver("https://spire.example/gameupdate");
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example.spire"}));
}

TEST_F(DeepLinkManagerTest, OpenUrlOpensTheAddressAndRefusesOtherSchemes) {
    DynamicLinks::Deliver("https://spire.example/openurl_https://example.org/news");
    // This link and the next two open nothing: file is not an accepted scheme, the address with $(
    // in it is refused, and the last link has no address.
    DynamicLinks::Deliver("https://spire.example/openurl_file:///etc/passwd");
    DynamicLinks::Deliver("https://spire.example/openurl_https://example.org/$(reboot)");
    DynamicLinks::Deliver("https://spire.example/openurl");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/news"}));
}

TEST_F(DeepLinkManagerTest, AShareRewardUnlocksAndWearsTheSkinOnReturnWithSixEventsOnce) {
    DynamicLinks::Deliver("https://spire.example/twittersharereward_https://share.example/post?text=hi_ZORO");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://share.example/post?text=hi"}));
    EXPECT_TRUE(rewarded.empty()) << "nothing until the player comes back";
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_TRUE(rewarded.empty()) << "leaving the game is no return";
    engine::Engine::Get().SetApplicationPaused(false);
    EXPECT_EQ(rewarded, (std::vector<std::string>{"ZORO"}));
    EXPECT_EQ(PPrefWrapper::GetString(GameConstant::PPrefKey::LastSkin), "ZORO");
    // Three names are sent to each of two services, platform before product. The skin name is
    // lowercased for analytics, while the reward hook gets ZORO unchanged.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{
                                "platform:unlock_hero", "platform:unlock_hero_zoro",
                                "platform:unlock_hero_zoro_from_twittershare", "product:unlock_hero",
                                "product:unlock_hero_zoro", "product:unlock_hero_zoro_from_twittershare"}));
    EXPECT_EQ(std::get<std::string>(AnalyticsLog::SentEvents()[0].params.at("hero_name")), "zoro");
    AnalyticsLog::ClearSentEvents();
    Resume();
    EXPECT_EQ(rewarded.size(), 1u);
    EXPECT_TRUE(AnalyticsLog::SentEvents().empty());
}

TEST_F(DeepLinkManagerTest, ASecondShareLinkReplacesThePendingReward) {
    DynamicLinks::Deliver("https://spire.example/twittersharereward_https://share.example/a_ZORO");
    // One reward can be pending at a time, so ZORO is lost when LUNA takes its place, even though
    // it was never paid.
    DynamicLinks::Deliver("https://spire.example/twittersharereward_https://share.example/b_LUNA");
    Resume();
    EXPECT_EQ(rewarded, (std::vector<std::string>{"LUNA"}));
}

TEST_F(DeepLinkManagerTest, MalformedShareLinksDoNothing) {
    // These fail in different places: two lack a piece, NOBODY and zoro are turned down by the
    // fixture's hook, which compares case, and the last is no link at all. The skin is checked
    // before the page opens, since opened stays empty.
    for (const char* link : {"https://spire.example/twittersharereward_https://share.example/a",
                             "https://spire.example/twittersharereward_https://share.example/a_NOBODY",
                             "https://spire.example/twittersharereward_https://share.example/a_zoro",
                             "https://spire.example/twittersharereward", "not a link"}) {
        DynamicLinks::Deliver(link);
    }
    Resume();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(rewarded.empty());
    EXPECT_FALSE(manager->HasPendingReward());
}

TEST_F(DeepLinkManagerTest, TheLaunchLinkIsHandledOnceAfterThePlatformIsReady) {
    // The fixture's manager is already subscribed and would take the launch link at once; the
    // engine reset ends its subscription.
    engine::Engine::Get().Reset();
    PlatformAnalyticsManager::SetServicesReady(false);
    DynamicLinks::ResetForTests();
    DynamicLinks::SetLaunchLink("https://spire.example/gameupdate");
    auto* m = engine::Node::Create("DeepLinks")->AddComponent<DeepLinkManager>();
    RunFrames(3);
    EXPECT_TRUE(opened.empty()) << "not subscribed before the platform is ready";
    PlatformAnalyticsManager::SetServicesReady(true);
    RunFrames(2);
    EXPECT_EQ(opened.size(), 1u);
    Resume();
    EXPECT_FALSE(DynamicLinks::LaunchLink()) << "resuming removes it from the launch request";
    // Resuming has removed the stored link, so a manager created now gets none and opened stays at
    // one.
    auto* again = engine::Node::Create("DeepLinks2")->AddComponent<DeepLinkManager>();
    RunFrames(2);
    EXPECT_EQ(opened.size(), 1u);
    (void)m;
    (void)again;
}

// Any page can start the handler: replaying a share-reward link pays nothing, on this run or a
// later one (a new manager reads what the store kept); another link still pays.
TEST_F(DeepLinkManagerTest, AShareRewardLinkPaysOncePerInstall) {
    const std::string zoro = "https://spire.example/twittersharereward_https://share.example/a_ZORO";
    DynamicLinks::Deliver(zoro);
    Resume();
    ASSERT_EQ(rewarded, (std::vector<std::string>{"ZORO"}));
    DynamicLinks::Deliver(zoro);
    Resume();
    auto* later = engine::Node::Create("DeepLinksLater")->AddComponent<DeepLinkManager>();
    RunFrames(2);
    // Calling later directly makes it decide from the stored record, since it has paid nothing
    // itself.
    later->ProcessDynamicLink(zoro);
    Resume();
    EXPECT_EQ(rewarded, (std::vector<std::string>{"ZORO"}));
    EXPECT_EQ(opened.size(), 1u) << "a replayed link opens no share page either";
    EXPECT_FALSE(later->HasPendingReward());
    // What is remembered does not block a different link: LUNA is paid, and once, although two
    // managers are alive.
    DynamicLinks::Deliver("https://spire.example/twittersharereward_https://share.example/b_LUNA");
    Resume();
    EXPECT_EQ(rewarded, (std::vector<std::string>{"ZORO", "LUNA"}));
}

// A page firing links in a loop starts a few browsers, not one per link; the limit is a window.
TEST_F(DeepLinkManagerTest, LinksOpenOnlyAFewAddressesInAWindow) {
    engine::Log::Capture capture;
    for (int i = 0; i < 200; ++i) DynamicLinks::Deliver("https://spire.example/openurl_https://example.org/" + std::to_string(i));
    EXPECT_EQ(int(opened.size()), DeepLinkManager::kOpensPerWindow);
    EXPECT_EQ(capture.Count("more than"), 1u) << "one warning for the burst";
    // The burst has used up the window, so this share page does not open and no reward becomes
    // pending for the resume.
    DynamicLinks::Deliver("https://spire.example/twittersharereward_https://share.example/a_ZORO");
    Resume();
    EXPECT_TRUE(rewarded.empty()) << "a share page that did not open pays nothing";
    // The extra 0.1 s carries the clock past the end of the window, so the next open is not judged
    // on its edge.
    RunFor(float(DeepLinkManager::kOpenWindowSeconds) + 0.1f);
    DynamicLinks::Deliver("https://spire.example/openurl_https://example.org/later");
    EXPECT_EQ(opened.back(), "https://example.org/later");
}

// The scheme has to match in full up to its colon, with case ignored: spiresiege:x counts,
// spiresiegex does not, and neither does the bare word. The web form is not a game link here,
// although Parse understands the commands in it.
TEST(DeepLinkParse, OnlyTheGamesOwnSchemeIsAGameLink) {
    struct Case {
        const char* link;
        bool game;
    } cases[] = {
        {"spiresiege://link/gameupdate", true},   {"SpireSiege://link/gameupdate", true},
        {"spiresiege:x", true},                   {"foo://a/openurl_https://example.org", false},
        {"https://spire.example/gameupdate", false}, {"spiresiegex://a/b", false},
        {"spiresiege", false},                    {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DeepLink::IsGameLink(c.link), c.game) << c.link;
}

}  // namespace

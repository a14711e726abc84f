/*
 * Checks how SkinHelper keeps the owned skins, a JSON array of names, and the worn skin in
 * preferences. The fixture records equip events from before the first helper exists, so the one
 * sent on a fresh install is seen too. Many tests write the stored text directly and then create
 * helpers or ask them questions, which shows when the store is read, repaired or written. Several
 * helpers alive at once must agree through that store.
 */
#include "meta/SkinHelper.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "foundation/EventSystemServiceStatic.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "support/EngineFixture.h"

namespace {

const char* kUnlocked = GameConstant::PPrefKey::UnlockedSkin;
const char* kLast = GameConstant::PPrefKey::LastSkin;

class SkinHelperTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EventSystemServiceStatic::Clear();
        // Registered before a test creates any helper; otherwise the DEFAULT event of a fresh
        // install would be missed.
        EventSystemServiceStatic::AddListener(this, GameConstant::EventName::OnSetSkin, "test", [this](const EventArgs& a) {
            // The event carries exactly one argument, the skin name; this check guards the index
            // on the next line.
            ASSERT_EQ(a.size(), 1u);
            events.push_back(std::any_cast<std::string>(a[0]));
        });
    }
    void TearDown() override {
        EventSystemServiceStatic::Clear();
        EngineTest::TearDown();
    }
    static std::string Stored() { return PPrefWrapper::GetString(kUnlocked); }

    std::vector<std::string> events;
};

TEST_F(SkinHelperTest, FreshInstallOwnsAndWearsDefaultWithOneEvent) {
    SkinHelper first;
    EXPECT_EQ(Stored(), R"(["DEFAULT"])");
    EXPECT_EQ(PPrefWrapper::GetString(kLast), "DEFAULT");
    EXPECT_EQ(events, std::vector<std::string>{"DEFAULT"});
    EXPECT_TRUE(first.HasUnlockSkin("DEFAULT"));

    // Only the first holder of an install sees an empty store.
    SkinHelper second;
    // The second helper finds a stored list, so it neither equips DEFAULT again nor sends another
    // event.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(second.UnlockedSkin(), std::vector<std::string>{"DEFAULT"});
}

TEST_F(SkinHelperTest, UnlocksKeepTheirOrderAndNames) {
    SkinHelper helper;
    helper.Unlock("ZORO");
    helper.Unlock("MIKU");
    EXPECT_EQ(Stored(), R"(["DEFAULT","ZORO","MIKU"])");
    EXPECT_TRUE(helper.HasUnlockSkin("ZORO"));
    // Names are compared exactly, including case.
    EXPECT_FALSE(helper.HasUnlockSkin("zoro"));
    EXPECT_FALSE(helper.HasUnlockSkin("SASUKE"));
    // Unlocking never equips: the worn skin stays the default one.
    EXPECT_EQ(helper.GetLastSkin(), "DEFAULT");

    // A new helper has nothing but the store to go by, so this proves the names and their order
    // were saved.
    SkinHelper reloaded;
    EXPECT_EQ(reloaded.UnlockedSkin(), (std::vector<std::string>{"DEFAULT", "ZORO", "MIKU"}));
}

TEST_F(SkinHelperTest, UnlockingTwiceWritesOnceAndKeepsOneCopy) {
    SkinHelper helper;
    helper.Unlock("ZORO");
    // The same list in another spelling: a second write would turn it back into the compact form.
    PPrefWrapper::SetString(kUnlocked, R"([ "DEFAULT", "ZORO" ])");
    helper.Unlock("ZORO");
    // The spaces survive, so the second Unlock found ZORO in the list and wrote nothing.
    EXPECT_EQ(Stored(), R"([ "DEFAULT", "ZORO" ])");
    EXPECT_EQ(helper.UnlockedSkin(), (std::vector<std::string>{"DEFAULT", "ZORO"}));
}

TEST_F(SkinHelperTest, SetLastSkinStoresAnyNameAndDispatchesIt) {
    SkinHelper helper;
    events.clear();
    helper.SetLastSkin("LEVI");
    EXPECT_EQ(helper.GetLastSkin(), "LEVI");
    EXPECT_EQ(events, std::vector<std::string>{"LEVI"});
    // Wearing and owning are separate records: SetLastSkin neither demands an unlock nor adds one.
    EXPECT_FALSE(helper.HasUnlockSkin("LEVI"));
}

TEST_F(SkinHelperTest, AbsentLastSkinReadsEmpty) {
    // A stored list means the install is not fresh, so the constructor leaves the absent worn skin
    // alone instead of choosing DEFAULT.
    PPrefWrapper::SetString(kUnlocked, R"(["DEFAULT"])");
    SkinHelper helper;
    EXPECT_EQ(helper.GetLastSkin(), "");
    EXPECT_TRUE(events.empty());
}

TEST_F(SkinHelperTest, BrokenStoredListFallsBackToDefaultAndIsRepairedOnce) {
    // Includes text that is no JSON, an object, an array with a number in it, a bare string and an
    // array without its closing bracket. One wrong entry rejects the whole list, so nothing is
    // salvaged from it.
    const char* broken[] = {"not json", R"({"DEFAULT":1})", R"(["DEFAULT",3])", R"("DEFAULT")", "", R"(["ZORO")"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        // Clears what the previous round repaired and unlocked, so each text is met as if for the
        // first time.
        engine::PreferenceStore::Get().DeleteAll();
        PPrefWrapper::SetString(kUnlocked, text);
        PPrefWrapper::SetString(kLast, "MIKU");
        events.clear();
        // Started before the helper is created, so a message logged during construction is
        // counted.
        engine::Log::Capture log;
        SkinHelper helper;
        EXPECT_EQ(helper.UnlockedSkin(), std::vector<std::string>{"DEFAULT"});
        EXPECT_TRUE(helper.HasUnlockSkin("DEFAULT"));
        EXPECT_EQ(Stored(), R"(["DEFAULT"])") << "repaired when first read";
        // A win asks every skin cell; later holders and questions read the repaired list.
        SkinHelper popup;
        for (int i = 0; i < 32; ++i) EXPECT_FALSE(popup.HasUnlockSkin("MIKU"));
        // Two helpers and 33 questions still give one message, because the first read replaces the
        // broken text with a valid list.
        EXPECT_EQ(log.Count("Stored UnlockedSkin is not a JSON array of names: '" + std::string(text) + "'"), 1u);
        // Not a fresh install: nothing is equipped or announced.
        EXPECT_EQ(helper.GetLastSkin(), "MIKU");
        EXPECT_TRUE(events.empty());

        // The repaired list is an ordinary one that can grow: ZORO is added behind DEFAULT.
        helper.Unlock("ZORO");
        EXPECT_EQ(Stored(), R"(["DEFAULT","ZORO"])");
    }
}

TEST_F(SkinHelperTest, StoredDuplicatesAreReadOnce) {
    PPrefWrapper::SetString(kUnlocked, R"(["DEFAULT","ZORO","DEFAULT"])");
    SkinHelper helper;
    // The first occurrence sets the position, so the second DEFAULT is dropped and the order
    // stays.
    EXPECT_EQ(helper.UnlockedSkin(), (std::vector<std::string>{"DEFAULT", "ZORO"}));
}

TEST_F(SkinHelperTest, HoldersNeverLoseEachOthersUnlocks) {
    // All three exist before any unlock, so a helper that wrote back only its own early copy would
    // erase the others' skins.
    SkinHelper hero;
    SkinHelper popup;
    SkinHelper link;
    popup.Unlock("ZORO");
    hero.Unlock("MIKU");  // loaded before ZORO was saved
    EXPECT_EQ(Stored(), R"(["DEFAULT","ZORO","MIKU"])");

    // This helper has unlocked nothing itself, so its save must take in the stored names and not
    // its older view.
    link.Save();  // a plain save from the oldest holder keeps both
    EXPECT_EQ(Stored(), R"(["DEFAULT","ZORO","MIKU"])");

    // A holder sees what another one saved.
    EXPECT_TRUE(popup.HasUnlockSkin("MIKU"));
    EXPECT_TRUE(hero.HasUnlockSkin("ZORO"));
    // And does not unlock it a second time.
    popup.Unlock("MIKU");
    EXPECT_EQ(Stored(), R"(["DEFAULT","ZORO","MIKU"])");

    link.Unlock("SASUKE");
    EXPECT_EQ(Stored(), R"(["DEFAULT","ZORO","MIKU","SASUKE"])");
}

TEST_F(SkinHelperTest, OddNamesRoundTripThroughAFileBackedStore) {
    // The run's random seed is part of the folder name; removing the folder first clears leftovers
    // from an earlier run with the same seed.
    auto dir = std::filesystem::temp_directory_path() / ("ss-skin-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    engine::PreferenceStore::Get().Open(dir);
    struct Case {
        std::string name;
        std::string stored;  // the entry as it reads back
    };
    const Case cases[] = {
        {"A\"B", "A\"B"},
        {"ÜBER", "ÜBER"},
        {"Z\xffO", "Z\xEF\xBF\xBDO"},  // not UTF-8: the stray byte becomes U+FFFD
        {"", ""},
    };
    SkinHelper helper;
    for (const Case& c : cases) {
        EXPECT_NO_THROW(helper.Unlock(c.name));
        // Asked with the original bytes, even where the stored entry differs: the name with the
        // stray byte must still match its replaced form.
        EXPECT_TRUE(helper.HasUnlockSkin(c.name));
        EXPECT_NO_THROW(helper.SetLastSkin(c.name));
        EXPECT_EQ(helper.GetLastSkin(), c.stored);
    }
    // Reads the file again, so the list below comes from disk and not from values held in memory.
    engine::PreferenceStore::Get().Reload();
    SkinHelper reloaded;
    std::vector<std::string> expected{"DEFAULT"};
    for (const Case& c : cases) expected.push_back(c.stored);
    EXPECT_EQ(reloaded.UnlockedSkin(), expected);
    // Detaches the store from the folder before it is deleted, so that later writes do not go
    // there.
    engine::PreferenceStore::Get().CloseToMemory();
    std::filesystem::remove_all(dir);
}

}  // namespace

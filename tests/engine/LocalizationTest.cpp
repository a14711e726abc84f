/*
 * Checks how the game finds its texts: from a key, through the compiled catalogue of the current
 * language, to the string on a label. The tests share the one Localization instance and switch its
 * language, then read results through Translate, Format, LocalizedText or the preference store.
 * The .po sources serve as the list of keys that the compiled catalogues must answer. Other tests
 * cover the choice of language from stored preference or desktop variables, the choice of
 * catalogue folder, and MoCatalogue, the reader that works without Boost.Locale.
 */
#include "engine/Localization.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/MoCatalogue.h"
#include "engine/Node.h"
#include "engine/PreferenceStore.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIText.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The msgids of a shipped catalogue source (the header's empty id left out).
std::set<std::string> MsgIds(const std::string& code) {
    // Reads the .po source and not the compiled file, so a key that was lost in compiling shows up
    // as a difference.
    std::ifstream in(std::string(SS_SOURCE_ASSET_DIR) + "/locale/" + code + ".po");
    std::set<std::string> ids;
    std::string line;
    const std::regex id("^msgid \"(.*)\"$");
    std::smatch m;
    // Takes ids written on a single line. One that runs over several lines opens with an empty
    // msgid, just as the header does, and is skipped. Escapes stay as they are written in the
    // source.
    while (std::getline(in, line))
        if (std::regex_match(line, m, id) && !m[1].str().empty()) ids.insert(m[1].str());
    return ids;
}

}  // namespace

class LocalizationTest : public EngineTest {
protected:
    // A reference to the shared instance, so a language set here also governs the static Format
    // and the labels.
    Localization& loc = Localization::Get();
};

TEST_F(LocalizationTest, KeysTranslateInBothLanguages) {
    struct Case {
        const char* key;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {"LOADING", "Loading...", "読み込み中…"},
        {"ENEMY_DUAL_SWORD", "Dual Swordsman", "二刀流の剣士"},
        {"TUTO_HIRO", "Wait! I will get you back!", "待て！必ず\u200B取り戻してみせる！"},  // with its line-break mark
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loc.SetLanguage("English"));
        EXPECT_EQ(loc.Translate(c.key), c.english) << c.key;
        ASSERT_TRUE(loc.SetLanguage("Japanese"));
        EXPECT_EQ(loc.Translate(c.key), c.japanese) << c.key;
    }
}

TEST_F(LocalizationTest, EveryShippedKeyHasBothTranslations) {
    std::set<std::string> en = MsgIds("en"), ja = MsgIds("ja");
    ASSERT_FALSE(en.empty());
    EXPECT_EQ(en, ja) << "the two catalogues list different keys";
    // The codex and notice keys the game asks for by construction.
    const char* kinds[] = {"SWORD",     "ARCHER",     "WIZARD",      "DRAGON",   "SHIELD",     "PET_DRAGON", "PRIEST",
                           "BONUS_ARMOR", "DUAL_SWORD", "DUAL_DRAGON", "WERE_WOLF", "STAR_STRIKE", "GOBLIN",     "BONE_ARCHER",
                           "VAMPIRE",   "NINE_TAIL",  "LICH_KING",   "BUTTERFLY", "SPIDER",     "BEE"};
    std::vector<std::string> required = {"LOADING", "WATCH_AD_FAIL", "WATCH_AD_CLOSE", "TUTO_HANA", "TUTO_DARUKA", "TUTO_HIRO", "LEVEL"};
    // Each kind needs a name and a description: SWORD asks for ENEMY_SWORD and ENEMY_SWORD_DETAIL.
    // Twenty kinds give 40 keys on top of the seven fixed ones.
    for (const char* k : kinds) {
        required.push_back(fmt::format("ENEMY_{0}", k));
        required.push_back(fmt::format("ENEMY_{0}_DETAIL", k));
    }
    for (const char* language : {"English", "Japanese"}) {
        ASSERT_TRUE(loc.SetLanguage(language));
        // The ids come from the sources but HasKey asks the loaded catalogue, so this loop catches
        // stale compiled files, while the next one catches keys that neither source lists.
        for (const std::string& key : en) EXPECT_TRUE(loc.HasKey(key)) << language << " lacks the compiled " << key;
        for (const std::string& key : required) EXPECT_TRUE(loc.HasKey(key)) << language << " lacks " << key;
    }
}

TEST_F(LocalizationTest, MissingKeyShowsTheKeyAndLogsOncePerLanguage) {
    Log::Capture log;
    EXPECT_EQ(loc.Translate("NO_SUCH_PHRASE"), "NO_SUCH_PHRASE");
    EXPECT_EQ(loc.Translate("NO_SUCH_PHRASE"), "NO_SUCH_PHRASE");
    EXPECT_EQ(log.Count("NO_SUCH_PHRASE"), 1u);
    loc.SetLanguage("Japanese");
    EXPECT_EQ(loc.Translate("NO_SUCH_PHRASE"), "NO_SUCH_PHRASE");
    // The capture still holds the English line, so a total of two means that Japanese added one of
    // its own. A key already reported in one language is reported afresh in another.
    EXPECT_EQ(log.Count("NO_SUCH_PHRASE"), 2u);
}

TEST_F(LocalizationTest, ParametersFillAfterTranslation) {
    EXPECT_EQ(Localization::Format("LEVEL", 7), "LEVEL 7");
    loc.SetLanguage("Japanese");
    EXPECT_EQ(Localization::Format("LEVEL", 12), "レベル 12");
    // Too few arguments for the text: shown unfilled and logged, never thrown.
    Log::Capture log;
    EXPECT_EQ(Localization::Format("LEVEL"), "レベル {0}");
    EXPECT_TRUE(log.Contains("does not fit"));
}

TEST_F(LocalizationTest, LanguageIsStoredAndReadBack) {
    // An unknown name is refused and the current language stays as it was.
    EXPECT_FALSE(loc.SetLanguage("Klingon"));
    EXPECT_EQ(loc.CurrentLanguage(), "English");
    ASSERT_TRUE(loc.SetLanguage("Japanese"));
    EXPECT_EQ(PreferenceStore::Get().GetString(Localization::kPrefKey), "Japanese");

    // Reset returns the running instance to English but leaves the stored preference alone, so the
    // load that follows really reads the value back.
    loc.Reset();
    EXPECT_EQ(loc.CurrentLanguage(), "English");
    loc.LoadStoredLanguage();
    EXPECT_EQ(loc.CurrentLanguage(), "Japanese");

    // Japanese is current at this point, so ending in English shows that an unusable stored name
    // leads to a fresh choice and does not just keep the current language.
    PreferenceStore::Get().SetString(Localization::kPrefKey, "garbage");
    loc.LoadStoredLanguage();
    EXPECT_EQ(loc.CurrentLanguage(), "English");
}

TEST_F(LocalizationTest, LabelsFollowTheLanguage) {
    Node* n = Node::Create("Label");
    // The label writes its result into the UIText on the same node, so the test reads the text
    // there. Parameter 0 fills {0} of the phrase and is kept across language changes.
    auto* text = n->AddComponent<UIText>();
    auto* label = n->AddComponent<LocalizedText>("LEVEL");
    label->SetParameter(0, "3");
    EXPECT_EQ(text->text, "LEVEL 3");
    int calls = 0;
    int id = loc.AddListener([&] { ++calls; });
    loc.SetLanguage("Japanese");
    EXPECT_EQ(text->text, "レベル 3");
    EXPECT_EQ(calls, 1);
    // Removing this listener must not cut off the label: its text still changes with the next
    // switch, while the count stays at 1.
    loc.RemoveListener(id);
    loc.SetLanguage("English");
    EXPECT_EQ(text->text, "LEVEL 3");
    EXPECT_EQ(calls, 1);
}

TEST_F(LocalizationTest, NoCatalogueFallsBackToKeys) {
    Log::Capture log;
    // With no catalogue to read, lookups still work and give the key back, so a broken
    // installation shows keys and a log line.
    loc.SetCatalogueDir("/nonexistent/locale");
    EXPECT_EQ(loc.Translate("LOADING"), "LOADING");
    EXPECT_TRUE(log.Contains("No en catalogue"));
}

// SPIRESIEGE_ASSETS may name a tree whose locale/ holds only the .po sources (the source tree):
// the compiled catalogues of the build are used then, not raw keys.
TEST_F(LocalizationTest, AnAssetRootWithoutCompiledCataloguesFallsBackToTheBuilds) {
    struct Row {
        const char* what;
        bool compiled;  // the asset root's locale/ holds a compiled catalogue
    };
    const Row rows[] = {{"sources only", false}, {"compiled catalogues", true}};
    const char* before = std::getenv("SPIRESIEGE_ASSETS");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
    // Afterwards the pointer is used just to tell whether the variable was set at all.
    const std::string saved = before ? before : "";
    for (const Row& r : rows) {
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("ss-assets-" + std::to_string(::getpid()) + (r.compiled ? "-mo" : "-po"));
        // The LC_MESSAGES folder is made in both rows, so its presence alone must not decide the
        // choice; the compiled file inside it must.
        std::filesystem::create_directories(root / "locale" / "en" / "LC_MESSAGES");
        std::filesystem::copy_file(std::string(SS_SOURCE_ASSET_DIR) + "/locale/en.po", root / "locale" / "en.po",
                                   std::filesystem::copy_options::overwrite_existing);
        if (r.compiled)
            std::filesystem::copy_file(std::filesystem::path(SS_LOCALE_DIR) / "en" / "LC_MESSAGES" / "spiresiege.mo",
                                       root / "locale" / "en" / "LC_MESSAGES" / "spiresiege.mo",
                                       std::filesystem::copy_options::overwrite_existing);
        ::setenv("SPIRESIEGE_ASSETS", root.c_str(), 1);
        const std::filesystem::path chosen = Localization::DefaultCatalogueDir();
        EXPECT_EQ(chosen, r.compiled ? root / "locale" : std::filesystem::path(SS_LOCALE_DIR)) << r.what;
        loc.SetCatalogueDir(chosen);
        loc.SetLanguage("English");
        // Getting anything but the key back proves that the chosen folder really loads, not just
        // that its path is the expected one.
        EXPECT_NE(loc.Translate("LOADING"), "LOADING") << r.what;
        std::filesystem::remove_all(root);
    }
    if (before) ::setenv("SPIRESIEGE_ASSETS", saved.c_str(), 1);
    else ::unsetenv("SPIRESIEGE_ASSETS");
    // Has to come after the variable is restored, since DefaultCatalogueDir reads it. The shared
    // instance would otherwise keep pointing at a temporary folder that has been deleted.
    loc.SetCatalogueDir(Localization::DefaultCatalogueDir());
}

namespace {

// Plays the desktop's environment without touching the real one, so the result does not depend on
// the machine running the tests. A name not in the map gives null, as getenv does.
Localization::Env EnvOf(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

}  // namespace

// A first run speaks the desktop's language when a catalogue has it, by gettext's order.
TEST_F(LocalizationTest, TheDesktopsLanguageByGettextsOrder) {
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. LANGUAGE is a list tried before them, left
    // to right: "de:ja:en" passes over de, which has no catalogue, and stops at ja. Region and
    // encoding are dropped when no closer match exists, so en_GB finds en. When nothing fits, the
    // answer is English.
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    } cases[] = {
        {{}, "English"},
        {{{"LANG", "ja_JP.UTF-8"}}, "Japanese"},
        {{{"LANG", "ja"}}, "Japanese"},
        {{{"LANG", "de_DE.UTF-8"}}, "English"},
        {{{"LANG", "C.UTF-8"}}, "English"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "Japanese"},
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "en_GB.UTF-8"}}, "English"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:ja:en"}}, "Japanese"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en_GB:ja"}}, "English"},
        {{{"LANG", "C"}, {"LANGUAGE", "ja"}}, "English"},  // LANGUAGE is ignored in the C locale
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        EXPECT_EQ(loc.DesktopLanguage(EnvOf(c.env)).name, c.expected) << shown;
    }
}

TEST_F(LocalizationTest, TheDesktopsLanguageUntilThePlayerChoosesOne) {
    const auto japaneseDesktop = EnvOf({{"LANG", "ja_JP.UTF-8"}});
    loc.LoadStoredLanguage(japaneseDesktop);
    EXPECT_EQ(loc.CurrentLanguage(), "Japanese");
    // A language taken from the desktop is not written to the preferences, so a player who later
    // changes the desktop's language is still followed.
    EXPECT_EQ(PreferenceStore::Get().GetString(Localization::kPrefKey, ""), "") << "not stored: not chosen";
    // SetLanguage stores its choice even when it names the default language, and from then on the
    // desktop is no longer asked.
    loc.SetLanguage("English");
    loc.LoadStoredLanguage(japaneseDesktop);
    EXPECT_EQ(loc.CurrentLanguage(), "English") << "the stored choice wins";
}

// The browser build reads the compiled catalogues with MoCatalogue instead of Boost.Locale: both
// give the same text for every shipped key, in every language.
TEST_F(LocalizationTest, TheBrowserCatalogueReaderGivesBoostLocalesTexts) {
    for (const auto& language : loc.Languages()) {
        MoCatalogue mo;
        std::string error;
        ASSERT_TRUE(mo.Load(loc.CatalogueDir() / language.code / "LC_MESSAGES" / "spiresiege.mo", &error)) << error;
        // Both readers must stand on the same language before the comparison: mo has just loaded
        // this language's file, and Translate answers for whichever language is current.
        ASSERT_TRUE(loc.SetLanguage(language.name));
        const std::set<std::string> ids = MsgIds(language.code);
        ASSERT_FALSE(ids.empty());
        for (const std::string& id : ids) {
            const std::string* text = mo.Find(id);
            ASSERT_TRUE(text) << language.code << ": " << id;
            EXPECT_EQ(*text, loc.Translate(id)) << language.code << ": " << id;
        }
        // Find tells a missing key by a null pointer, where Translate would hand the key back as
        // text.
        EXPECT_EQ(mo.Find("NO_SUCH_PHRASE_KEY"), nullptr);
    }
}

// A damaged catalogue file is refused whole (nothing half-read), whatever is wrong with it.
TEST(MoCatalogue, RefusesDamagedFilesWhole) {
    // A two-entry catalogue in the little-endian layout msgfmt writes: the header entry and
    // "A" → "a".
    auto build = [](uint32_t magic, uint32_t idOffsetShift) {
        // The fixed part is 60 bytes: a 28-byte header, then two tables of two 8-byte pairs, at 28
        // and at 44. The strings follow from byte 60. Header fields that are not set below stay
        // zero.
        std::string b(60, '\0');
        auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
        put(0, magic);
        put(8, 2);   // entries
        put(12, 28); // original strings: (length, offset) pairs
        put(16, 44); // translations
        put(28, 0), put(32, 60);                      // ""
        // The strings start at 60, and the empty id is just its terminator, so "A" lies at 61. A
        // shift of 1000 makes that 1061, far beyond the 67 bytes of the whole file.
        put(36, 1), put(40, 61 + idOffsetShift);      // "A"
        put(44, 1), put(48, 63);                      // "h" (the header's text)
        put(52, 1), put(56, 65);                      // "a"
        // The length is given because the text holds zero bytes, and building from the bare
        // literal would stop at the first one.
        b += std::string("\0A\0h\0a\0", 7);
        return b;
    };
    engine::MoCatalogue good;
    ASSERT_TRUE(good.Parse(build(0x950412de, 0)));
    ASSERT_TRUE(good.Find("A"));
    EXPECT_EQ(*good.Find("A"), "a");
    // The header entry with the empty id is not counted, so two entries in the file make a size of
    // one.
    EXPECT_EQ(good.Size(), 1u);

    // The cuts fall in different parts: 20 bytes end inside the 28-byte header, while 62 bytes
    // keep both tables whole but end before the translations at 63 and 65. A reader that checked
    // just the header would let the second one through.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than its header", build(0x950412de, 0).substr(0, 20)},
        {"not a catalogue", build(0x12345678, 0)},
        {"a string past the end", build(0x950412de, 1000)},
        {"cut before its strings", build(0x950412de, 0).substr(0, 62)},
    };
    for (const Case& c : cases) {
        engine::MoCatalogue mo;
        std::string error;
        EXPECT_FALSE(mo.Parse(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A size of zero shows that entries read before the damage was met are not kept.
        EXPECT_EQ(mo.Size(), 0u) << c.what;
    }
}

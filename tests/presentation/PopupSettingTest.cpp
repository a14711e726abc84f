// The settings panel through the real pointer path: language dropdown and the sound switch.
#include "presentation/PopupSetting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/PreferenceStore.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIDropdown.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIText.h"
#include "presentation/SliderButton.h"
#include "presentation/SoundController.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Builds the panel on a bare canvas with a sound controller and works it by taps at canvas
// positions, so hit testing and event dispatch are part of each test. Stored preferences and the
// shown state are then compared. Tests call Open first, unless they check what happens before the
// panel is shown.
class PopupSettingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The event system keeps static state, so it is cleared before and after each test;
        // otherwise a press or an open list could reach into the next one.
        UIEventSystem::Reset();
        // The sound controller exists before the panel, whose switch reads and changes its state.
        sound = Node::Create("Sound")->AddComponent<SoundController>();
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<UICanvas>();
        popup = PopupSetting::Build(canvas);
        RunFrames(1);
    }
    void TearDown() override {
        UIEventSystem::Reset();
        EngineTest::TearDown();
    }
    void Open() {
        popup->Show();
        RunFor(0.6f);  // past the pop-in
    }
    // Middle of the element in canvas coordinates: x = 100 with width 40 gives 120.
    static Vec2 Centre(Node* n) {
        Rect r = n->GetComponent<UIElement>()->CanvasRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void Tap(Vec2 p) {
        // A tap is only input until a frame handles it, hence the frame that follows.
        Input::Tap(p);
        RunFrames(1);
    }
    std::string Title() const { return popup->GetNode()->Find("Content/Title")->GetComponent<UIText>()->text; }

    SoundController* sound = nullptr;
    PopupSetting* popup = nullptr;
};

// Records when the game asked it to save, and whether quitting had been asked for by then.
class SavingPlatform : public NullPlatform {
public:
    // Once true it stays true: a save made before the quit request counts even if another follows.
    // `saves` shows whether there was more than one.
    void SaveBeforeQuit() override { savedBeforeQuit = savedBeforeQuit || !Engine::Get().QuitRequested(); ++saves; }
    bool savedBeforeQuit = false;
    int saves = 0;
};

}  // namespace

TEST_F(PopupSettingTest, QuitSavesFirstThenEndsTheGame) {
    auto owned = std::make_unique<SavingPlatform>();
    SavingPlatform* platform = owned.get();
    // Ownership moves to the engine here. The raw pointer is kept only to read the results, which
    // has to happen before the platform is replaced at the end.
    Engine::Get().SetPlatform(std::move(owned));
    Open();
    Node* quit = popup->GetNode()->Find("Content/QuitButton");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->Find("Label")->GetComponent<UIText>()->text, "Quit");
    EXPECT_FALSE(Engine::Get().QuitRequested());
    Tap(Centre(quit));
    EXPECT_TRUE(Engine::Get().QuitRequested());
    EXPECT_EQ(platform->saves, 1);
    EXPECT_TRUE(platform->savedBeforeQuit);
    Engine::Get().SetPlatform(nullptr);
}

TEST_F(PopupSettingTest, OneSwitchTurnsMusicAndEffectsOffAndOnAndStoresThem) {
    ASSERT_TRUE(sound->isBGMOn);
    Open();
    SliderButton* slider = popup->audioSliderButton.Get();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->State(), SLIDER_STATE::ON) << "opening toggles nothing";
    EXPECT_TRUE(sound->isBGMOn) << "opening toggles nothing";
    // The default 1 also accepts a key that was not stored. The checks after the tap use -1
    // instead, which neither switch state stores, so they prove that a value was written.
    EXPECT_EQ(PreferenceStore::Get().GetInt(SoundController::kBGMKey, 1), 1);
    EXPECT_TRUE(slider->onState.Get()->ActiveSelf());

    Tap(Centre(slider->GetNode()));
    EXPECT_EQ(slider->State(), SLIDER_STATE::OFF);
    EXPECT_FALSE(sound->isBGMOn);
    EXPECT_FALSE(sound->isSFXOn);
    EXPECT_EQ(PreferenceStore::Get().GetInt(SoundController::kBGMKey, -1), 0);
    EXPECT_EQ(PreferenceStore::Get().GetInt(SoundController::kSFXKey, -1), 0);
    EXPECT_TRUE(slider->offState.Get()->ActiveSelf());
    EXPECT_FALSE(slider->onState.Get()->ActiveSelf());

    popup->ToggleSound();  // the M key: the same switch
    EXPECT_EQ(slider->State(), SLIDER_STATE::ON);
    EXPECT_TRUE(sound->isBGMOn);
    EXPECT_EQ(PreferenceStore::Get().GetInt(SoundController::kSFXKey, -1), 1);
}

TEST_F(PopupSettingTest, TheSwitchShowsMusicSwitchedOffBeforeTheFirstOpening) {
    // Switches the sound off while the panel is still closed. Opening must then move the switch to
    // OFF without treating that as a press, which would turn the music on again.
    popup->ToggleSound();
    EXPECT_FALSE(sound->isBGMOn);
    Open();
    EXPECT_EQ(popup->audioSliderButton.Get()->State(), SLIDER_STATE::OFF);
    EXPECT_FALSE(sound->isBGMOn) << "opening toggles nothing";
}

TEST_F(PopupSettingTest, ChoosingJapaneseStoresItAndRelabelsThePanel) {
    Open();
    UIDropdown* dropdown = popup->languageDropdown.Get();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->Value(), 0);
    EXPECT_EQ(Title(), "Settings");
    Tap(Centre(dropdown->GetNode()));
    ASSERT_TRUE(dropdown->IsExpanded());
    // The opened list gets one more frame before its item positions are used for the next tap.
    RunFrames(1);
    auto items = dropdown->ItemNodes();
    ASSERT_EQ(items.size(), 2u);
    // Item 1 is Japanese; the options start with English at 0, the value checked above.
    Tap(Centre(items[1]));
    EXPECT_EQ(Localization::Get().CurrentLanguage(), "Japanese");
    EXPECT_EQ(PreferenceStore::Get().GetString(Localization::kPrefKey), "Japanese");
    EXPECT_EQ(Title(), "設定");

    // An option without a language changes nothing.
    dropdown->options.push_back("Klingon");
    // The appended option has index 2, after the two real languages. Choosing it must leave the
    // current language alone.
    dropdown->SetValue(2);
    EXPECT_EQ(Localization::Get().CurrentLanguage(), "Japanese");
}

TEST_F(PopupSettingTest, APanelStartingInJapaneseSelectsItsOption) {
    // SetUp has already built the panel by now, so the selected option must be brought up to date
    // when it opens, not fixed when it is built.
    Localization::Get().SetLanguage("Japanese");
    Open();
    EXPECT_EQ(popup->languageDropdown.Get()->Value(), 1);
    EXPECT_EQ(popup->languageDropdown.Get()->CaptionText(), "日本");
}

// The hint-mark switch: on when nothing is stored, a tap stores "HintColours" 0 and the next
// panel shows it off; it leaves the sound alone.
TEST_F(PopupSettingTest, TheHintSwitchStoresHintColoursAndShowsWhatIsStored) {
    const char* key = "HintColours";
    // The key has to be missing at the start, or the "on by default" check below would only show
    // an old value.
    ASSERT_FALSE(PreferenceStore::Get().HasKey(key));
    Open();
    SliderButton* hints = popup->hintSliderButton.Get();
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->State(), SLIDER_STATE::ON) << "on by default";
    EXPECT_FALSE(PreferenceStore::Get().HasKey(key)) << "opening the panel stores nothing";
    Tap(Centre(hints->GetNode()));
    EXPECT_EQ(hints->State(), SLIDER_STATE::OFF);
    EXPECT_EQ(PreferenceStore::Get().GetInt(key, -1), 0);
    EXPECT_TRUE(sound->isBGMOn) << "the sound switch is another one";
    Tap(Centre(hints->GetNode()));
    // Stored as 1, not removed: turning the switch back on leaves an explicit value behind.
    EXPECT_EQ(PreferenceStore::Get().GetInt(key, -1), 1);

    // A new panel (the next run) shows what is stored.
    PreferenceStore::Get().SetInt(key, 0);
    Node* canvas = Node::Create("Canvas2");
    canvas->AddComponent<UICanvas>();
    PopupSetting* next = PopupSetting::Build(canvas);
    next->Show();
    RunFor(0.6f);
    EXPECT_EQ(next->hintSliderButton.Get()->State(), SLIDER_STATE::OFF);
    // Showing OFF must not run the switch's handler, which would store a new value.
    EXPECT_EQ(PreferenceStore::Get().GetInt(key, -1), 0);
}

namespace {

// A translator's new catalogue: the shipped ones and fr, compiled by msgfmt -c into a scratch
// folder as the build would. No code names French anywhere.
class NewCatalogueTest : public PopupSettingTest {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders; leftovers from an earlier process with the same id are removed first.
        dir = std::filesystem::temp_directory_path() / ("ss-catalogues-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        for (const char* code : {"en", "ja"}) {
            std::filesystem::create_directories(dir / code / "LC_MESSAGES");
            // Copied from the folder Localization uses now, so this has to come before
            // SetCatalogueDir changes it.
            std::filesystem::copy_file(Localization::Get().CatalogueDir() / code / "LC_MESSAGES" / "spiresiege.mo",
                                       dir / code / "LC_MESSAGES" / "spiresiege.mo");
        }
        std::filesystem::create_directories(dir / "fr" / "LC_MESSAGES");
        const auto po = dir / "fr.po";
        // The header names UTF-8 because the translations hold accented letters. LANGUAGE_NAME
        // gives the dropdown its option text and SETTINGS gives the panel its title.
        std::ofstream(po) << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: fr\\n\"\n\n"
                             "msgid \"LANGUAGE_NAME\"\nmsgstr \"Français\"\n\nmsgid \"SETTINGS\"\nmsgstr \"Réglages\"\n";
        const std::string compile = "msgfmt -c -o " + (dir / "fr" / "LC_MESSAGES" / "spiresiege.mo").string() + " " +
                                    po.string() + " 2>/dev/null";
        // Needs msgfmt on the machine. Its messages are discarded, so only the exit status tells
        // of a failure, and then the test body does not run.
        ASSERT_EQ(std::system(compile.c_str()), 0);
        PopupSettingTest::SetUp();
        // The panel as a game with these catalogues installed builds it.
        Localization::Get().SetCatalogueDir(dir);
        Node* canvas = Node::Create("CanvasWithFrench");
        canvas->AddComponent<UICanvas>();
        // Replaces the panel from the base SetUp, which was built with the former catalogue
        // folder. Open and Title use `popup`, so they now act on this one.
        popup = PopupSetting::Build(canvas);
        RunFrames(1);
    }
    void TearDown() override {
        PopupSettingTest::TearDown();
        // Localization is reset before the folder it was pointed at is deleted.
        Localization::Get().Reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(NewCatalogueTest, ANewCatalogueAppearsInTheDropdownInItsOwnName) {
    Open();
    UIDropdown* dropdown = popup->languageDropdown.Get();
    ASSERT_NE(dropdown, nullptr);
    // French takes index 1 and moves Japanese from 1 to 2, so positions in this list must not be
    // used as stored values.
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"English", "Français", "日本"}));
    Tap(Centre(dropdown->GetNode()));
    RunFrames(1);
    auto items = dropdown->ItemNodes();
    ASSERT_EQ(items.size(), 3u);
    Tap(Centre(items[1]));
    EXPECT_EQ(Localization::Get().CurrentLanguage(), "fr");
    // A new catalogue is stored under its code, "fr", whereas Japanese is stored under its name.
    EXPECT_EQ(PreferenceStore::Get().GetString(Localization::kPrefKey), "fr");
    EXPECT_EQ(Title(), "Réglages");
    // Japanese keeps the option text and the stored name it always had.
    Tap(Centre(dropdown->GetNode()));
    RunFrames(1);
    // The items are fetched again, because the list was closed by the first choice and has been
    // opened anew.
    Tap(Centre(dropdown->ItemNodes()[2]));
    EXPECT_EQ(PreferenceStore::Get().GetString(Localization::kPrefKey), "Japanese");
}

}  // namespace

// What a won level gives beyond the next one: the free-skin meter fills after the win's own
// events, and the skin popup that follows shows where the campaign stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/GameController.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/ui/UIText.h"
#include "meta/PopupSkin.h"
#include "presentation/CampaignLine.h"
#include "support/SimHarness.h"

namespace {

class WinPayoffsTest : public SimTest {
protected:
    void TearDown() override {
        // The base fixture is torn down while the preferences folder still exists, and the folder
        // is deleted after that. remove_all on a folder that was never made just returns zero.
        SimTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The process id in the name keeps test processes running side by side out of each other's
    // preferences.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ss-payoffs-" + std::to_string(::getpid()));
};

TEST_F(WinPayoffsTest, TheFifthWinGivesASkinAfterTheWinEventsAndThePopupShowsIt) {
    std::filesystem::create_directories(dir);
    // The meter starts one win short of full. The temporary stream closes at the end of this
    // statement, so the text is on disk before Simulate starts on the folder.
    std::ofstream(dir / "prefs.json") << R"({"SkinProgress": 4})";
    std::string sheet;
    // Seven levels leave one to play after level 6 is won, and they end the second chapter early,
    // which the cap on lastLevel below relies on.
    for (int n = 1; n <= 7; ++n) sheet += Level(n, 4, {"MC,100,SWORD_1,5"});
    nlohmann::json r = Simulate(sheet, 6, "e0,w2", dir.string());
    ASSERT_EQ(r["outcome"], "won");
    std::vector<std::string> names;
    for (auto& e : r["events"]) names.push_back(e["service"].get<std::string>() + ":" + e["name"].get<std::string>());
    // Gives the position of the first event with that name, or names.size() when there is none. A
    // missing event would therefore pass as "later" than any real one, so the unlock is first
    // asserted to be present.
    auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    ASSERT_LT(at("platform:skin_progress_unlock"), std::ptrdiff_t(names.size())) << "the meter was full";
    EXPECT_LT(at("product:level_6_win"), at("platform:skin_progress_unlock")) << "the win's own events come first";
    EXPECT_LT(at("platform:skin_progress_unlock"), at("product:skin_progress_unlock"));
    EXPECT_EQ(r["skin"], "DEFAULT") << "the free skin is not put on";

    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc);
    PopupSkin* popup = gc->Screens().popupSkin.Get();
    ASSERT_TRUE(popup && popup->IsShown());
    // The popup marks the skin just won, although the run's own skin is still DEFAULT.
    EXPECT_EQ(popup->MarkedNewSkin(), "GAO_BLUE");
    // "Level N of M" and the chapter: levels 6 to 7 share the second backdrop.
    auto* line = popup->GetNode()->GetComponentInChildren<CampaignLine>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->levelLine.Get()->GetComponent<engine::UIText>()->text,
              engine::Localization::Format("LEVEL_OF", "6", "7"));
    const CampaignLine::Place place = CampaignLine::Now();
    EXPECT_EQ(place.chapter, 2);
    EXPECT_EQ(place.firstLevel, 6);
    EXPECT_EQ(place.lastLevel, 7) << "capped at the last level";
    EXPECT_EQ(place.backdrop, "desert");
    EXPECT_EQ(line->chapterLine.Get()->GetComponent<engine::UIText>()->text,
              engine::Localization::Format("CHAPTER", "2", "6", "7", engine::Localization::Get().Translate("CHAPTER_DESERT")));
    std::ifstream in(dir / "prefs.json");
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The meter starts again from 0 after the unlock instead of being stored as 5. The match
    // includes the space after the colon, so it also depends on how the store lays out its JSON.
    EXPECT_NE(stored.find(R"("SkinProgress": 0)"), std::string::npos) << stored;
}

}  // namespace

/*
 * Builds the HUD without a battle scene and checks how its parts are linked: the coming-soon panel
 * hides the level badge, the buttons run their callbacks, and the level label follows the
 * language.
 */
#include "battle/Hud.h"

#include <gtest/gtest.h>

#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "support/EngineFixture.h"

class HudTest : public EngineTest {};

TEST_F(HudTest, TheComingSoonPanelTakesTheLevelBadgesPlace) {
    Hud hud = BuildHud();
    SetHudLevel(hud.levelText, 2);
    EXPECT_EQ(hud.levelText->text, "LEVEL 2");
    ASSERT_TRUE(hud.levelBadge->ActiveSelf());
    hud.comingSoonPanel->SetActive(true);
    EXPECT_FALSE(hud.levelBadge->ActiveSelf()) << "no stale level behind the panel";
    hud.comingSoonPanel->SetActive(false);  // the replay button
    EXPECT_TRUE(hud.levelBadge->ActiveSelf());
}

TEST_F(HudTest, ButtonsCallTheirActionsAndTheLabelFollowsTheLanguage) {
    int settings = 0;
    Hud hud = BuildHud([&] { ++settings; });
    hud.settingsButton->GetComponent<engine::UIButton>()->Click();
    EXPECT_EQ(settings, 1);
    // The design mode's button exists and does nothing until design mode gives it an action.
    ASSERT_NE(hud.cheatButton, nullptr);
    hud.cheatButton->GetComponent<engine::UIButton>()->Click();
    SetHudLevel(hud.levelText, 12);
    // The level is not set again after the switch, so the label has to retranslate itself and keep
    // its number.
    engine::Localization::Get().SetLanguage("Japanese");
    EXPECT_EQ(hud.levelText->text, "レベル 12");
}

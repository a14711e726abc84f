/*
 * Builds captives, their pictures and the hero from templates, triggers a change and steps time
 * with RunFor to check what is shown at chosen moments. The captive records are checked as data
 * first, then the bubble in the world, the popup's picture, a picture that slides instead of
 * scaling, and the hero's bubble. Times add up across the RunFor calls of a test, so changing one
 * step shifts the checks after it.
 */
#include "meta/captives/Captives.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIText.h"
#include "meta/Chatbox.h"
#include "meta/NPC.h"
#include "meta/NpcUI.h"
#include "meta/NpcUIDaruka.h"
#include "engine/Localization.h"
#include "meta/PopupNPC.h"
#include "meta/TextInputEffect.h"
#include "support/EngineFixture.h"
#include "world/Player.h"
#include "world/WorldTemplates.h"

namespace {

// Captive templates are registered before a test instantiates one by name, and the canvas serves
// as parent for the interface pictures; the captives in the world are made without it.
class CaptivesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Captives::RegisterTemplates();
        canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::UICanvas>();
    }
    engine::Node* canvas = nullptr;
};

TEST_F(CaptivesTest, EveryFiveLevelsHoldACaptiveWithBothTemplates) {
    NPCDataSO so = Captives::Records();
    // Blocks start at 1, 6, and so on up to 96, so the last one covers levels 96 to 100. A captive
    // on level 10 counts for 6-10, not for 11-15.
    for (int block = 1; block <= 100; block += 5) {
        int count = 0;
        for (const NPCData& d : so.npcDatas)
            if (d.level >= block && d.level < block + 5) ++count;
        EXPECT_GE(count, 1) << "levels " << block << "-" << block + 4;
    }
    for (const NPCData& d : so.npcDatas) {
        SCOPED_TRACE(d.level);
        engine::Node* world = engine::Prefabs::Instantiate(d.npcTemplate);
        // The pointers are tested with ASSERT because the following lines dereference them; a
        // missing text or label just marks the record and the loop goes on.
        ASSERT_NE(world, nullptr);
        NPC* npc = world->GetComponent<NPC>();
        ASSERT_NE(npc, nullptr);
        EXPECT_NE(npc->chatBox.Get(), nullptr);
        EXPECT_NE(npc->name.Get(), nullptr);
        engine::Node* picture = engine::Prefabs::Instantiate(d.templateWinUI, canvas);
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture->GetComponent<NpcUI>(), nullptr);
        EXPECT_FALSE(d.text.empty());
        EXPECT_FALSE(d.textWinUI.empty());
    }
}

TEST_F(CaptivesTest, BubblePopsInThenTypesAndHidesWhenAsked) {
    engine::Node* world = engine::Prefabs::Instantiate("NPC/MILO");
    NPC* npc = world->GetComponent<NPC>();
    Chatbox* box = npc->chatBox.Get();
    TextInputEffect* typer = box->text.Get();
    auto* label = typer->GetNode()->GetComponent<engine::TextLabel>();
    EXPECT_FALSE(box->IsShown());

    npc->Load({4, "NPC/MILO", "NpcUI/MILO", "NPC_MILO_HELP", "NPC_MILO_THANKS"});
    EXPECT_TRUE(box->IsShown());
    EXPECT_FLOAT_EQ(box->GetNode()->LocalScale().x, 0.f);
    // At 0.25 s the bubble is still growing and the typer has no line yet; at 0.35 s it has full
    // size and its line. The label is compared after 1.1 s more, since typing takes time.
    RunFor(0.25f);
    EXPECT_EQ(typer->Target(), "");  // still popping in
    RunFor(0.1f);
    EXPECT_FLOAT_EQ(box->GetNode()->LocalScale().x, 1.f);
    EXPECT_EQ(typer->Target(), engine::Localization::Get().Translate("NPC_MILO_HELP"));
    RunFor(1.1f);
    EXPECT_EQ(label->GetText(), engine::Localization::Get().Translate("NPC_MILO_HELP"));

    npc->HideText();
    EXPECT_FALSE(box->IsShown());
    npc->ShowText();  // back as it was, no new pop-in
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(label->GetText(), engine::Localization::Get().Translate("NPC_MILO_HELP"));
    npc->HideName();
    EXPECT_FALSE(npc->name.Get()->ActiveSelf());
}

TEST_F(CaptivesTest, PopupPicturePopsInAndShrinksAwayBeforeClosing) {
    auto* popup = PopupNPC::Build(canvas);
    popup->Show({4, "NPC/MILO", "NpcUI/MILO", "NPC_MILO_HELP", "NPC_MILO_THANKS"});
    NpcUI* ui = popup->Npc();
    ASSERT_NE(ui, nullptr);
    EXPECT_FLOAT_EQ(ui->GetNode()->LocalScale().x, 0.f);
    RunFor(0.55f);
    EXPECT_FLOAT_EQ(ui->GetNode()->LocalScale().x, 1.f);
    EXPECT_TRUE(ui->chatbox.Get()->IsShown());
    RunFor(0.4f);
    EXPECT_EQ(ui->chatbox.Get()->text.Get()->Target(), engine::Localization::Get().Translate("NPC_MILO_THANKS"));

    popup->Hide();
    // The bubble goes at once, but the popup's node has to stay active while the picture shrinks:
    // still active at 0.15 s, inactive at 0.3 s.
    EXPECT_FALSE(ui->chatbox.Get()->IsShown());
    RunFor(0.15f);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    RunFor(0.15f);
    EXPECT_FALSE(popup->GetNode()->ActiveSelf());

    // Showing again replaces the picture.
    popup->Show({9, "NPC/NORA", "NpcUI/NORA", "NPC_NORA_HELP", "NPC_NORA_THANKS"});
    // The holder is counted after one frame, so the old picture has that long to leave it.
    RunFrames(1);
    EXPECT_EQ(popup->npcHolder.Get()->ChildCount(), 1u);
}

TEST_F(CaptivesTest, SlidingPictureLeavesUpRightBeforeItsActionRuns) {
    engine::Node* picture = engine::Prefabs::Instantiate("NpcUI/PIP", canvas);
    auto* ui = picture->GetComponent<NpcUIDaruka>();
    ASSERT_NE(ui, nullptr);
    engine::Node* content = ui->moveContent.Get();
    engine::Vec3 rest = content->LocalPosition();
    ui->ShowText("thanks");
    // The slide starts 1000 units left of the resting place, with the name hidden until the
    // picture has arrived.
    EXPECT_NEAR(content->LocalPosition().x, rest.x - 1000.f, 0.01f);
    EXPECT_FALSE(ui->nameText.Get()->GetNode()->ActiveSelf());
    RunFor(1.05f);
    EXPECT_NEAR(content->LocalPosition().x, rest.x, 0.01f);
    EXPECT_TRUE(ui->nameText.Get()->GetNode()->ActiveSelf());
    EXPECT_FLOAT_EQ(picture->LocalScale().x, 1.f);  // never scaled

    int done = 0;
    // A counter rather than a flag, so a second run of the action would show as 2. It is captured
    // by reference and must outlive the slide.
    ui->Hide([&done] { ++done; });
    EXPECT_FALSE(ui->nameText.Get()->GetNode()->ActiveSelf());
    RunFor(0.9f);
    EXPECT_EQ(done, 0);
    RunFor(0.15f);
    EXPECT_EQ(done, 1);
    // Right and up: interface y grows downwards.
    EXPECT_NEAR(content->LocalPosition().x, rest.x + 1000.f, 0.01f);
    EXPECT_NEAR(content->LocalPosition().y, rest.y - 400.f, 0.01f);
}

TEST_F(CaptivesTest, TheHeroTalksThroughItsBubble) {
    // The fixture registers the captives' templates; the hero's comes from the world templates, so
    // these are added before "Player" is instantiated.
    RegisterWorldTemplates();
    engine::Node* node = engine::Prefabs::Instantiate("Player");
    Player* hero = node->GetComponent<Player>();
    ASSERT_NE(hero, nullptr);
    Chatbox* box = hero->chatBox.Get();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsShown());
    hero->ShowText("Leave it to me!");
    EXPECT_TRUE(box->IsShown());
    RunFor(1.5f);
    EXPECT_EQ(box->text.Get()->GetNode()->GetComponent<engine::TextLabel>()->GetText(), "Leave it to me!");
}

}  // namespace

/*
 * Checks the popup that introduces new enemy kinds, the codex entries behind it and the animated
 * previews for its cards. The popup tests put one made-up level in the static level list, run a
 * check, then compare the card shown with the list kept in the preferences. That list carries over
 * from one check to the next, so the order of calls within a test matters. A table of small
 * campaigns then tests which cards would explain a kind that is out of sight. The preview tests
 * step time and read the current animation shortly after a change is due.
 */
#include "meta/PopupEnemyInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIText.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "level/LevelController.h"
#include "meta/DragonPetPreview.h"
#include "meta/DualHeadDragonPreview.h"
#include "meta/EnemyPreview.h"
#include "meta/GoblinPreview.h"
#include "engine/Localization.h"
#include "meta/codex/EnemyCodex.h"
#include "presentation/SkeletonAnimatorUI.h"
#include "support/EngineFixture.h"

namespace {

using E = EntityType;
using A = AnimationDefine::ActionAnimation;
const char* kKey = GameConstant::PPrefKey::ShowedEnemyInfo;

// A level whose one enemy tower holds one floor per list, top floor first.
LevelData Level(std::vector<std::vector<E>> floors) {
    // Each occupant gets strength 10, as these tests depend on kinds and their order alone.
    // Level({{SWORD_2, ARCHER}, {DRAGON}}) gives one tower with two floors, the top one holding
    // two occupants.
    LevelData level;
    EnemyTowerData tower;
    for (auto& kinds : floors) {
        FloorData floor;
        for (E kind : kinds) floor.enemyDatas.push_back({kind, 10});
        tower.floorDatas.push_back(floor);
    }
    level.enemyTowerDatas.push_back(tower);
    return level;
}

// The popup and the level controller are raw pointers to components on engine nodes. A test that
// destroys the popup's node has to assign a freshly built popup before the next Check, or Check
// would use a dangling pointer.
class PopupEnemyInfoTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The level list is static and outlives the test, so it is copied here and put back in
        // TearDown; otherwise the made-up levels would leak into later tests.
        saved = LevelController::levelDatas;
        canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::UICanvas>();
        popup = PopupEnemyInfo::Build(canvas);
        levels = engine::Node::Create("Levels")->AddComponent<LevelController>();
    }
    void TearDown() override {
        LevelController::levelDatas = saved;
        EngineTest::TearDown();
    }
    // Plays `level` as the current level and runs one check.
    void Check(const LevelData& level) {
        LevelController::levelDatas = {level};
        // Levels count from 1, so the single entry in the list is level 1.
        levels->SetCurrentLevel(1);
        // Closing first makes IsShown afterwards speak for this check alone and not for a card
        // left open by the one before. The popup itself is kept, together with what it has already
        // introduced.
        popup->Close();
        popup->CheckToShowNewEnemyInfo();
    }
    std::string Name() const { return popup->nameText.Get()->text; }
    // The fallback text cannot be mistaken for a stored list, so a key that was never written
    // differs from an empty list.
    static std::string Stored() { return PPrefWrapper::GetString(kKey, "<absent>"); }

    std::vector<LevelData> saved;
    engine::Node* canvas = nullptr;
    PopupEnemyInfo* popup = nullptr;
    LevelController* levels = nullptr;
};

TEST_F(PopupEnemyInfoTest, FirstKindIsShownOnceAndStored) {
    Check(Level({{E::SWORD_1}}));
    ASSERT_TRUE(popup->IsShown());
    EXPECT_EQ(Name(), engine::Localization::Get().Translate("ENEMY_SWORD"));
    EXPECT_EQ(popup->detailText.Get()->text, engine::Localization::Get().Translate("ENEMY_SWORD_DETAIL"));
    EXPECT_EQ(Stored(), "[0]");

    // The entry covers its other kinds too, and a restart shows nothing new.
    Check(Level({{E::SWORD_3}, {E::SWORD_1}}));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(Stored(), "[0]");
}

TEST_F(PopupEnemyInfoTest, OneNewKindPerCheckInTowerFloorOccupantOrder) {
    // Top floor first: the wizard behind the archer on the top floor is met after it.
    LevelData level = Level({{E::SWORD_2, E::ARCHER, E::WIZARD}, {E::DRAGON}});
    level.myTowerData.HasBonus = true;  // the hero's own items are never walked
    level.myTowerData.bonusData = {{0, {E::BONUS_ARMOR_1, 5}}};
    std::vector<std::string> shown;
    // One check more than there are new kinds: four checks introduce sword, archer, wizard and
    // dragon, and the fifth must show nothing. A card for the hero's armour would appear as an
    // extra name.
    for (int check = 0; check < 5; ++check) {
        Check(level);
        if (popup->IsShown()) shown.push_back(Name());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{engine::Localization::Get().Translate("ENEMY_SWORD"), engine::Localization::Get().Translate("ENEMY_ARCHER"),
                                               engine::Localization::Get().Translate("ENEMY_WIZARD"), engine::Localization::Get().Translate("ENEMY_DRAGON")}));
    EXPECT_EQ(Stored(), "[0,1,2,3]");
}

TEST_F(PopupEnemyInfoTest, StoredListIsReadOnceAndKeptWhole) {
    struct Case {
        const char* name;
        std::string stored;
        LevelData level;
        bool shows;
        std::string after;
    } cases[] = {
        // A kind no entry knows stays in the list and is written again with it.
        {"unknown kind kept", "[99,0]", Level({{E::SWORD_1, E::ARCHER}}), true, "[99,0,1]"},
        {"stored entry covers its kinds", "[16]", Level({{E::LICH_KING_BONE_2}}), false, "[16]"},
        // Broken text: every kind is new again, and the next introduction writes a sound list.
        {"broken text", "[0,", Level({{E::SWORD_1}}), true, "[0]"},
        {"not numbers", R"(["SWORD"])", Level({{E::SWORD_1}}), true, "[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored text is replaced before the popup is rebuilt, because a popup reads the list
        // once and would not notice a later change. In the first case 99 and 0 are read, 0 covers
        // the sword, the archer is new, and its 1 is appended to give [99,0,1].
        PPrefWrapper::SetString(kKey, c.stored);
        engine::Node::DestroyImmediate(popup->GetNode());
        popup = PopupEnemyInfo::Build(canvas);
        Check(c.level);
        EXPECT_EQ(popup->IsShown(), c.shows);
        EXPECT_EQ(Stored(), c.after);
    }
}

TEST_F(PopupEnemyInfoTest, EarlierEntryWinsAndBonusKindsUseTheBonusColour) {
    // SWORD_1 stands in the first two entries and BONUS_ARMOR_1 in the last two, so the name on
    // the card tells which entry was chosen. The first check must give SHIELD and the second
    // SWORD, in both cases the earlier match.
    popup->enemyInfos = {{{E::SWORD_1}, EnemyType::SHIELD, "", "", ""},
                         {{E::SWORD_1, E::BONUS_ARMOR_1}, EnemyType::SWORD, "", "", ""},
                         {{E::BONUS_ARMOR_1}, EnemyType::BONUS_ARMOR, "", "", ""}};
    popup->useBonusColor = {EnemyType::BONUS_ARMOR};
    Check(Level({{E::SWORD_1}}));
    EXPECT_EQ(Name(), engine::Localization::Get().Translate("ENEMY_SHIELD"));
    EXPECT_EQ(popup->nameText.Get()->color, popup->enemyColor);
    // Kept as a copy, since the popup it comes from is destroyed below. The detail text has the
    // same colour on enemy and bonus cards; the name is what changes.
    engine::Color detailColour = popup->detailText.Get()->color;

    // BONUS_ARMOR_1 is not covered by the SHIELD entry, and the SWORD entry lists it first.
    Check(Level({{E::BONUS_ARMOR_1}}));
    EXPECT_EQ(Name(), engine::Localization::Get().Translate("ENEMY_SWORD"));

    // The shipped codex draws its items and helpers in the bonus colour.
    engine::Node::DestroyImmediate(popup->GetNode());
    popup = PopupEnemyInfo::Build(canvas);
    Check(Level({{E::PET_DRAGON_2}}));
    EXPECT_EQ(Name(), engine::Localization::Get().Translate("ENEMY_PET_DRAGON"));
    EXPECT_EQ(popup->nameText.Get()->color, popup->bonusColor);
    EXPECT_EQ(popup->detailText.Get()->color, detailColour);
}

TEST_F(PopupEnemyInfoTest, AKindShownAgainIsNotStoredTwice) {
    // Two entries of one kind: the second still shows, but the kind is recorded once.
    popup->enemyInfos = {{{E::SWORD_1}, EnemyType::SWORD, "", "", ""}, {{E::SWORD_2}, EnemyType::SWORD, "", "", ""}};
    Check(Level({{E::SWORD_1}, {E::SWORD_2}}));
    EXPECT_EQ(Stored(), "[0]");
    // The first entry was used by the check before, so the walk passes SWORD_1 and reaches
    // SWORD_2, whose entry has not been shown yet. Its kind is already in the list, which
    // therefore stays [0] and does not become [0,0].
    Check(Level({{E::SWORD_1}, {E::SWORD_2}}));
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(Stored(), "[0]");
}

TEST_F(PopupEnemyInfoTest, ShippedCodexCoversEveryOccupantKindOnce) {
    auto entries = EnemyCodex::Entries();
    ASSERT_EQ(entries.size(), kEnemyTypeCount);
    std::set<EnemyType> kinds;
    // A multiset keeps repeats, so an occupant kind listed by two entries counts 2 and fails
    // below; a plain set would hide it.
    std::multiset<E> covered;
    for (const EnemyInfo& info : entries) {
        kinds.insert(info.enemyType);
        covered.insert(info.entityTypes.begin(), info.entityTypes.end());
        EXPECT_TRUE(engine::Prefabs::Has(info.previewTemplate)) << info.previewTemplate;
    }
    // As many distinct kinds as entries, and both equal to the number of enemy types, means that
    // no type is missing or has two entries.
    EXPECT_EQ(kinds.size(), kEnemyTypeCount);
    for (size_t i = 1; i < kEntityTypeCount; ++i)
        EXPECT_EQ(covered.count(static_cast<E>(i)), 1u) << ToString(static_cast<E>(i));
    EXPECT_EQ(covered.count(E::NONE), 0u);
}

// --- a card shows what it explains ------------------------------------------------------

// A level of enemy towers, nearest first, one kind per floor, and items in the hero's tower.
LevelData Towers(std::vector<std::vector<E>> towers, std::vector<E> items = {}) {
    // Unlike Level, each inner list here is a tower, not a floor: Towers({{GOBLIN_1}, {BOMBER_1}})
    // is two towers of one floor, with the goblin's nearer to the hero.
    LevelData level;
    for (auto& kinds : towers) {
        EnemyTowerData tower;
        for (E kind : kinds) tower.floorDatas.push_back(FloorData{{{kind, 10}}});
        level.enemyTowerDatas.push_back(tower);
    }
    // The flag follows the list, so a level without items has no bonus at all.
    level.myTowerData.HasBonus = !items.empty();
    for (E kind : items) level.myTowerData.bonusData.push_back({1, {kind, 10}});
    return level;
}

// A card opens for a new kind in any enemy tower, but what it explains must stand in the nearest
// enemy tower or among the hero's items. That is why an archer in the farther tower is reported
// against its own card. Bones count as seen with their lich king, and a card opened on an earlier
// level is not judged again.
TEST(CodexCardsInSight, ACardNamesOnlyKindsThePlayerCanSee) {
    struct Case {
        const char* what;
        std::vector<LevelData> campaign;
        // An empty list means the campaign must give no complaint.
        std::vector<std::string> says;  // one piece of each expected line, in order
    };
    const Case cases[] = {
        {"a goblin opens the goblins-and-bombers card", {Towers({{E::GOBLIN_1, E::SWORD_1}})},
         {"level 1: the GOBLIN card explains BOMBER"}},
        {"a goblin beside a bomber", {Towers({{E::GOBLIN_1, E::BOMBER_2}})}, {}},
        {"the bomber in the farther tower", {Towers({{E::GOBLIN_1}, {E::BOMBER_1}})},
         {"level 1: the GOBLIN card explains BOMBER"}},
        {"the card opened by a bomber, the goblin nowhere", {Towers({{E::SWORD_1}}), Towers({{E::BOMBER_3}})},
         {"level 2: the GOBLIN card explains GOBLIN"}},
        {"armour on the enemy tower, a weapon in the hero's", {Towers({{E::BONUS_ARMOR_2}}, {E::BONUS_SWORD_4})}, {}},
        {"armour with no weapon", {Towers({{E::BONUS_ARMOR_1}})}, {"the BONUS_ARMOR card explains BONUS_SWORD"}},
        {"a lich king raises its bones itself", {Towers({{E::LICH_KING}})}, {}},
        {"a new kind only in the farther tower", {Towers({{E::SWORD_1}}), Towers({{E::SWORD_2}, {E::ARCHER}})},
         {"level 2: the ARCHER card explains ARCHER"}},
        {"a card once shown does not open again", {Towers({{E::GOBLIN_1, E::BOMBER_1}}), Towers({{E::GOBLIN_1}})}, {}},
    };
    for (const Case& c : cases) {
        const auto lines = EnemyCodex::CardsOutOfSight(c.campaign);
        // The counts are compared first because the loop below indexes both lists together; with
        // unequal lengths it could read past the end of the expected pieces. The case is reported
        // and the remaining ones still run.
        if (lines.size() != c.says.size()) {
            ADD_FAILURE() << c.what << ": " << lines.size() << " lines" << (lines.empty() ? "" : ", first " + lines.front());
            continue;
        }
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(c.says[i]), std::string::npos) << c.what << ": " << lines[i];
    }
}

// --- previews ---------------------------------------------------------------------------

class EnemyPreviewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::UICanvas>();
    }
    // Gives null when the template cannot be instantiated or lacks the component T, so a test's
    // ASSERT covers both. The template's name is built from the enemy type's own text.
    template <class T> T* Make(EnemyType type) {
        EnemyCodex::RegisterTemplates();
        engine::Node* n = engine::Prefabs::Instantiate("EnemyPreview/" + std::string(ToString(type)), canvas);
        return n ? n->GetComponent<T>() : nullptr;
    }
    static A Anim(const engine::Ref<SkeletonAnimatorUI>& a) { return a.Get()->CurrentAnimation(); }
    // Read from the skeleton's data so that the timings below follow the animation when its length
    // changes.
    static float Length(const engine::Ref<SkeletonAnimatorUI>& a, A anim) {
        return a.Get()->GetSkeletonAnimation()->FindAnimation(AnimationDefine::GetAnimation(anim))->duration;
    }
    engine::Node* canvas = nullptr;
};

TEST_F(EnemyPreviewTest, PlainPreviewStrikesThenIdlesEveryIdleTime) {
    auto* p = Make<EnemyPreview>(EnemyType::SWORD);
    ASSERT_NE(p, nullptr);
    float strike = Length(p->skeletonAnimator, p->attackAnim);
    // The first strike is due at 0.1 s: not yet at 0.05 s, running at 0.15 s. That leaves the test
    // 0.05 s past the start, a margin that also holds when the strike's length is added.
    RunFor(0.05f);
    EXPECT_NE(Anim(p->skeletonAnimator), A::Attack);
    RunFor(0.1f);
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Attack);
    RunFor(strike);
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Idle);
    // The idle time runs from the start of one strike to the start of the next, so the second is
    // due at 0.1 + 2.5 = 2.6 s. The terms bring the total to 2.65 s whatever the strike's length.
    RunFor(0.1f + 2.5f - 0.15f - strike + 0.05f);  // just past the second strike
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Attack);

    // Hiding the popup ends the loop.
    canvas->SetActive(false);
    // Six seconds cover more than two periods. After the canvas is active again, another 3 s pass
    // without a strike, so showing it again does not restart the loop.
    RunFor(6.f);
    canvas->SetActive(true);
    RunFor(0.02f);
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Idle);
    RunFor(3.f);
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Idle);
}

TEST_F(EnemyPreviewTest, PetPreviewStrikesWithAllThreeDragons) {
    auto* p = Make<DragonPetPreview>(EnemyType::PET_DRAGON);
    ASSERT_NE(p, nullptr);
    RunFor(0.15f);
    for (auto* a : {&p->skeletonAnimator, &p->skeletonAnimator1, &p->skeletonAnimator2}) EXPECT_EQ(Anim(*a), A::Attack);
    // The first dragon's strike length serves for all three, so the other two must be back to idle
    // by then as well.
    RunFor(Length(p->skeletonAnimator, A::Attack));
    for (auto* a : {&p->skeletonAnimator, &p->skeletonAnimator1, &p->skeletonAnimator2}) EXPECT_EQ(Anim(*a), A::Idle);
    // Changed after the first strike, when a loop that read it would wait 100 s. The next check is
    // at 2.65 s, just after the strike due at 2.6 s.
    p->idleTime = 100.f;  // not read: the period stays 2.5 s
    RunFor(2.5f - Length(p->skeletonAnimator, A::Attack));
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Attack);
}

TEST_F(EnemyPreviewTest, DualHeadPreviewChainsBothStrikes) {
    auto* p = Make<DualHeadDragonPreview>(EnemyType::DUAL_DRAGON);
    ASSERT_NE(p, nullptr);
    // The 0.05 s margin after the first strike's start is carried along: each later wait is
    // exactly one animation long and ends just inside the next one.
    RunFor(0.15f);
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Attack);
    RunFor(Length(p->skeletonAnimator, A::Attack));
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Attack2);
    RunFor(Length(p->skeletonAnimator, A::Attack2));
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Idle);
}

TEST_F(EnemyPreviewTest, GoblinPreviewHopsItsDropEveryFourSeconds) {
    auto* p = Make<GoblinPreview>(EnemyType::GOBLIN);
    ASSERT_NE(p, nullptr);
    engine::Node* drop = p->drop.Get();
    // The resting place is taken before time runs, because the hop moves the drop and the landing
    // is measured against it.
    engine::Vec3 rest = drop->LocalPosition();
    RunFor(1.f);
    EXPECT_FALSE(drop->ActiveSelf());
    RunFor(0.2f);  // 1.1 s: the hop and the strike
    EXPECT_TRUE(drop->ActiveSelf());
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Attack);
    EXPECT_LT(drop->LocalPosition().y, rest.y - 50.f) << "it hops up (interface y grows downwards)";
    RunFor(0.5f);
    EXPECT_NEAR(drop->LocalPosition().y, rest.y, 0.01f);
    RunFor(1.f);  // 2.7 s
    EXPECT_FALSE(drop->ActiveSelf());
    EXPECT_EQ(Anim(p->skeletonAnimator), A::Idle);
    // The hop began at 1.1 s and repeats after 4 s, so at 5.2 s the second one has been running
    // for 0.1 s.
    RunFor(2.5f);  // 5.2 s: the next cycle began at 5.1 s
    EXPECT_TRUE(drop->ActiveSelf());
}

}  // namespace

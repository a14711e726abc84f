/*
 * Checks the lookup tables behind ResourceController: skins by type or name, NPC records by level,
 * effect particles by kind and entity templates by type. The controller tests share a component
 * that SetUp builds on a new node; a test typically replaces one table with a few rows and then
 * queries it, while the start-up test inspects the rows the component begins with. The
 * ResourceDefineSO tests work on a local table and need no scene, so they use plain TEST. Where a
 * key is repeated, the cases expect the earlier row; a miss gives null for records and an empty
 * string for templates.
 */
#include "meta/ResourceController.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "support/EngineFixture.h"

namespace {

class ResourceControllerTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up goes first, so the node is created after the shared fixture has done its
        // own preparation.
        EngineTest::SetUp();
        resources = engine::Node::Create("Resources")->AddComponent<ResourceController>();
    }
    // Fills just the two fields that the lookup tests compare. The rest keep their SkinData
    // defaults, so a test that reads avatars, previews or the ad flag needs fuller records.
    static SkinData Record(SkinType type, std::string mcSkin) {
        SkinData d;
        d.skinType = type;
        d.mcSkin = std::move(mcSkin);
        return d;
    }
    // Borrowed from the node that SetUp creates; tests use it but never delete it.
    ResourceController* resources = nullptr;
};

TEST_F(ResourceControllerTest, IsTheSceneInstance) { EXPECT_EQ(ResourceController::Instance(), resources); }

TEST_F(ResourceControllerTest, SkinLookUpsTakeTheFirstExactMatch) {
    // The two ZORO rows differ only in mcSkin, so the value that comes back tells which row the
    // search picked.
    resources->skinDatas = {Record(SkinType::DEFAULT, "d"), Record(SkinType::ZORO, "first"),
                            Record(SkinType::ZORO, "second"), Record(SkinType::MIKU, "m")};
    struct Case {
        const char* name;
        const char* mcSkin;  // null: no record
    };
    // Names must match letter for letter: a change of case or a trailing space is already a miss.
    // LEVI is a real skin type but has no row here, so it misses as well.
    const Case cases[] = {{"ZORO", "first"}, {"zoro", nullptr}, {"Zoro", nullptr}, {"ZORO ", nullptr},
                          {"", nullptr},     {"MIKU", "m"},     {"LEVI", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SkinData* found = resources->GetSkinData(std::string(c.name));
        if (!c.mcSkin) {
            EXPECT_EQ(found, nullptr);
        } else {
            // An assertion rather than an expectation, because the next line dereferences the
            // pointer.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->mcSkin, c.mcSkin);
        }
    }
    // The overload that takes a SkinType follows the same rule: first row of that type, or null
    // when there is none.
    ASSERT_NE(resources->GetSkinData(SkinType::ZORO), nullptr);
    EXPECT_EQ(resources->GetSkinData(SkinType::ZORO)->mcSkin, "first");
    EXPECT_EQ(resources->GetSkinData(SkinType::LEVI), nullptr);
}

TEST_F(ResourceControllerTest, AWornNameWithoutRecordFallsBackToDefaultWithAWarning) {
    resources->skinDatas = {Record(SkinType::DEFAULT, "d"), Record(SkinType::ZORO, "z")};
    {
        // The capture lives in its own block, so the log lines checked here come from this one
        // lookup and not from the failing ones below.
        engine::Log::Capture log;
        const SkinData* worn = resources->GetWearableSkinData("ZORO");
        ASSERT_NE(worn, nullptr);
        EXPECT_EQ(worn->mcSkin, "z");
        EXPECT_TRUE(log.Lines().empty());
    }
    // Names that match no row, such as a type without a record, a wrong case or an unknown word,
    // must still give the player something to wear. Each lookup returns the DEFAULT record and
    // logs exactly one warning; the capture is created anew per name so that the count starts from
    // zero.
    for (const char* stale : {"LEVI", "zoro", "", "NO_SUCH_SKIN"}) {
        SCOPED_TRACE(stale);
        engine::Log::Capture log;
        const SkinData* worn = resources->GetWearableSkinData(stale);
        ASSERT_NE(worn, nullptr);
        EXPECT_EQ(worn->skinType, SkinType::DEFAULT);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, spdlog::level::warn);
    }
    // The fallback is itself a lookup and can fail: without a DEFAULT row the result is null, so
    // callers still have to check it.
    resources->skinDatas = {Record(SkinType::ZORO, "z")};
    EXPECT_EQ(resources->GetWearableSkinData("LEVI"), nullptr);
}

TEST_F(ResourceControllerTest, NpcRecordsByLevel) {
    // Clearing first makes the miss on level 1 independent of the rows the component starts with.
    resources->npcDataSO.npcDatas.clear();
    EXPECT_EQ(resources->GetNPCData(1), nullptr);
    // The first value is the level that the lookup matches and the fourth is the text field. Level
    // 3 appears twice, so a search that kept the last match would return Npc/Late instead of
    // Npc/Cat.
    resources->npcDataSO.npcDatas = {{3, "Npc/Cat", "NpcUI/Cat", "CAT_HELP", "CAT_THANKS"},
                                     {5, "Npc/Old", "", "OLD_HELP", "OLD_THANKS"},
                                     {3, "Npc/Late", "", "", ""}};
    ASSERT_NE(resources->GetNPCData(3), nullptr);
    EXPECT_EQ(resources->GetNPCData(3)->npcTemplate, "Npc/Cat");
    EXPECT_EQ(resources->GetNPCData(5)->text, "OLD_HELP");
    EXPECT_EQ(resources->GetNPCData(4), nullptr);
}

TEST_F(ResourceControllerTest, EffectParticleByKind) {
    resources->effectParticles = {{Effect::BEE, "Effect/BEE"}};
    EXPECT_EQ(resources->GetEffectParticle(Effect::BEE), "Effect/BEE");
    // A kind without an entry gives an empty template name, so callers test for emptiness instead
    // of null.
    EXPECT_EQ(resources->GetEffectParticle(Effect::NONE), "");
}

TEST_F(ResourceControllerTest, StartsWithEverySkinAndItsLooks) {
    // The size check and the successful lookup of each type in the loop work together: with as
    // many rows as types and none missing, no type can have two rows.
    ASSERT_EQ(resources->skinDatas.size(), kSkinTypeCount);
    for (SkinType type : AllSkinTypes()) {
        SCOPED_TRACE(std::string(ToString(type)));
        const SkinData* data = resources->GetSkinData(type);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetSkinName(), ToString(type));
        // Compares addresses, not contents: looking a record up by its own name has to lead back
        // to the very same row, which keeps the type and name lookups in step.
        EXPECT_EQ(resources->GetSkinData(data->GetSkinName()), data);
        EXPECT_TRUE(engine::Prefabs::Has(data->mcSkin)) << data->mcSkin;
        EXPECT_EQ(data->unlockByAds, type != SkinType::DEFAULT);
        EXPECT_FALSE(data->avatar.empty());
        if (type == SkinType::DEFAULT) {
            ASSERT_EQ(data->previewSkeletons.size(), 4u);
            // Four entries could still point at one shared skeleton. Putting the raw pointers in a
            // set drops repeats, so a size of four proves four separate objects.
            std::set<const engine::SkeletonData*> distinct;
            for (const auto& p : data->previewSkeletons) distinct.insert(p.get());
            EXPECT_EQ(distinct.size(), 4u);
        } else {
            // Unlike DEFAULT, these types may have a single preview skeleton, but the first one
            // must then contain all four named looks.
            ASSERT_GE(data->previewSkeletons.size(), 1u);
            for (const char* skin : {"Skin_1", "Skin_2", "Skin_3", "Skin_4"})
                EXPECT_NE(data->previewSkeletons[0]->FindSkin(skin), nullptr) << skin;
        }
    }
    EXPECT_EQ(resources->minusTextTemplate, ResourceController::kMinusTextTemplate);
    EXPECT_EQ(resources->GetEffectParticle(Effect::BEE), ResourceController::kBeeParticleTemplate);
    EXPECT_EQ(resources->resourceDefineSO.GetEntityTemplate(EntityType::LICH_KING), "Entity/LICH_KING");
}

// --- entity template table ------------------------------------------------------------------

TEST(ResourceDefineSOTest, TemplateOfTheFirstEntryOrNone) {
    ResourceDefineSO table;
    EXPECT_EQ(table.GetEntityTemplate(EntityType::SWORD_1), "");
    // ARCHER is listed twice to show that the first row wins. BEE has a row with no template,
    // which reads the same as WIZARD, which has no row at all.
    table.entityResourceDefines = {{"Entity/Archer", EntityType::ARCHER},
                                   {"Entity/SecondArcher", EntityType::ARCHER},
                                   {"", EntityType::BEE}};
    EXPECT_EQ(table.GetEntityTemplate(EntityType::ARCHER), "Entity/Archer");
    EXPECT_EQ(table.GetEntityTemplate(EntityType::BEE), "");
    EXPECT_EQ(table.GetEntityTemplate(EntityType::WIZARD), "");
    EXPECT_EQ(table.GetEntityTemplate(EntityType::NONE), "");
}

TEST(ResourceDefineSOTest, DefaultCoversEveryTypeButNone) {
    ResourceDefineSO table = ResourceDefineSO::Default();
    // One less than the number of enum values, because NONE gets no row.
    ASSERT_EQ(table.entityResourceDefines.size(), kEntityTypeCount - 1);
    // Starts at 1 to skip NONE, the value at 0. Template names derive from the enum name, as in
    // Entity/LICH_KING for LICH_KING, so renaming a type also changes the template it asks for.
    for (size_t i = 1; i < kEntityTypeCount; ++i) {
        auto type = static_cast<EntityType>(i);
        EXPECT_EQ(table.GetEntityTemplate(type), "Entity/" + std::string(ToString(type)));
    }
    EXPECT_EQ(table.GetEntityTemplate(EntityType::NONE), "");
}

TEST(ResourceDefineSOTest, CreateLackEntityEnumFillsOnlyTheGaps) {
    struct Case {
        const char* name;
        std::vector<EnemyResourceDefine> start;
    };
    // The partial table has four rows but covers two real types, BEE and SWORD_2. It therefore
    // gains kEntityTypeCount - 3 rows: all values less NONE and those two.
    const Case cases[] = {
        {"empty", {}},
        {"full", ResourceDefineSO::Default().entityResourceDefines},
        {"partial, out of order, with a NONE row", {{"Entity/Bee", EntityType::BEE},
                                                   {"Entity/Nothing", EntityType::NONE},
                                                   {"", EntityType::SWORD_2},
                                                   {"Entity/Bee2", EntityType::BEE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceDefineSO table;
        table.entityResourceDefines = c.start;
        table.CreateLackEntityEnum();
        const auto& rows = table.entityResourceDefines;
        // Existing rows untouched, in place.
        ASSERT_GE(rows.size(), c.start.size());
        for (size_t i = 0; i < c.start.size(); ++i) {
            EXPECT_EQ(rows[i].type, c.start[i].type);
            EXPECT_EQ(rows[i].entityTemplate, c.start[i].entityTemplate);
        }
        // New rows: no template, the missing types in enum order, never NONE.
        std::vector<EntityType> expectedNew;
        for (size_t i = 1; i < kEntityTypeCount; ++i) {
            auto type = static_cast<EntityType>(i);
            bool had = false;
            // A row counts as present by its type alone, even if its template is empty, so SWORD_2
            // gets no second row.
            for (const auto& r : c.start) had |= r.type == type;
            if (!had) expectedNew.push_back(type);
        }
        // New rows go after the existing ones, which is why the loop below reads them from index
        // c.start.size() onwards.
        ASSERT_EQ(rows.size(), c.start.size() + expectedNew.size());
        for (size_t i = 0; i < expectedNew.size(); ++i) {
            const auto& row = rows[c.start.size() + i];
            EXPECT_EQ(row.type, expectedNew[i]);
            EXPECT_EQ(row.entityTemplate, "");
        }
        // Running it again changes nothing.
        auto once = rows;
        table.CreateLackEntityEnum();
        EXPECT_EQ(table.entityResourceDefines.size(), once.size());
    }
}

}  // namespace

/*
 * Pins the numbers, names and starting factions of the entity kinds, the defaults of the level
 * records, and the sample floors made by CreateTestData. The kinds are checked against a
 * handwritten table, converting each from number to name and back. The record tests build their
 * data directly, with no sheet or scene.
 */
#include "level/LevelData.h"

#include <gtest/gtest.h>

#include "foundation/Utils.h"
#include "level/LevelDataSO.h"

namespace {

TEST(EntityTypeNames, ValuesAndNamesAreTheSheetFormat) {
    // Written out by hand: a renamed or shifted value breaks every shipped sheet.
    struct Case {
        int value;
        const char* name;
        Faction faction;
    } cases[] = {
        {0, "NONE", Faction::ENEMY},           {1, "SWORD_1", Faction::ENEMY},
        {2, "SWORD_2", Faction::ENEMY},        {3, "SWORD_3", Faction::ENEMY},
        {4, "BONUS_SWORD_3", Faction::BONUS},  {5, "ARCHER", Faction::ENEMY},
        {6, "WIZARD", Faction::ENEMY},         {7, "ENEMY_SHIELD_1", Faction::ENEMY},
        {8, "ENEMY_SHIELD_2", Faction::ENEMY}, {9, "ENEMY_SHIELD_3", Faction::ENEMY},
        {10, "DRAGON", Faction::ENEMY},        {11, "BONUS_SWORD_4", Faction::BONUS},
        {12, "PRIEST_1", Faction::ENEMY},      {13, "PET_DRAGON_1", Faction::PET},
        {14, "PET_DRAGON_2", Faction::PET},    {15, "PET_DRAGON_3", Faction::PET},
        {16, "BONUS_ARMOR_1", Faction::BONUS}, {17, "BONUS_ARMOR_2", Faction::BONUS},
        {18, "BONUS_ARMOR_3", Faction::BONUS}, {19, "DUAL_SWORD_1", Faction::ENEMY},
        {20, "DUAL_DRAGON_1", Faction::ENEMY}, {21, "WERE_WOLF_1", Faction::ENEMY},
        {22, "SPELL_STAR_STRIKE", Faction::SPELL}, {23, "GOBLIN_1", Faction::ENEMY},
        {24, "BONE_ARCHER_1", Faction::ENEMY}, {25, "BONE_ARCHER_2", Faction::ENEMY},
        {26, "BONE_ARCHER_3", Faction::ENEMY}, {27, "VAMPIRE_1", Faction::ENEMY},
        {28, "VAMPIRE_2", Faction::ENEMY},     {29, "VAMPIRE_3", Faction::ENEMY},
        {30, "BOMBER_1", Faction::ENEMY},      {31, "BOMBER_2", Faction::ENEMY},
        {32, "BOMBER_3", Faction::ENEMY},      {33, "NINE_TAIL", Faction::ENEMY},
        {34, "LICH_KING", Faction::ENEMY},     {35, "LICH_KING_BONE_1", Faction::ENEMY},
        {36, "LICH_KING_BONE_2", Faction::ENEMY}, {37, "LICH_KING_BONE_3", Faction::ENEMY},
        {38, "BUTTERFLY", Faction::ENEMY},     {39, "SPIDER", Faction::ENEMY},
        {40, "BEE", Faction::ENEMY},
    };
    // Ties the table to the enum: values 0 to 40 make 41 rows, and a kind added without a row here
    // stops the test.
    ASSERT_EQ(std::size(cases), kEntityTypeCount);
    for (const auto& c : cases) {
        auto type = static_cast<EntityType>(c.value);
        EXPECT_EQ(ToString(type), c.name);
        EXPECT_EQ(EntityTypeFromName(c.name), type);
        // NONE counts as ENEMY, so a faction alone does not show that an entity is a real kind.
        EXPECT_EQ(FactionAtCreation(type), c.faction) << c.name;
        // The sheet's item names ignore letter case.
        std::string lower = c.name;
        // std::tolower is undefined for negative values other than EOF, and a plain char can be
        // negative, hence the cast to unsigned char first.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Utils::ToEnum<EntityType>(lower), type) << lower;
    }
    // EntityTypeFromName wants the exact spelling, while Utils::ToEnum accepted the same name in
    // lower case above. Swapping one for the other would change which sheets are accepted.
    EXPECT_EQ(EntityTypeFromName("sword_1"), std::nullopt);
    EXPECT_EQ(Utils::ToEnum<EntityType>("SWORD_4"), std::nullopt);
    // 41 is one past the last kind. An unknown value gives an empty name.
    EXPECT_EQ(ToString(static_cast<EntityType>(41)), "");

    const char* factions[] = {"PLAYER", "ENEMY", "BONUS", "PET", "SPELL"};
    // The array index is the faction's number, so reordering the enum fails here: PET must stay 3.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ToString(static_cast<Faction>(i)), factions[i]);
        EXPECT_EQ(Utils::ToEnum<Faction>(factions[i]), static_cast<Faction>(i));
    }
}

TEST(LevelRecords, Defaults) {
    MyTowerData my;
    EXPECT_EQ(my.strength, 100);
    EXPECT_EQ(my.startIndex, 0);
    EXPECT_EQ(my.floorCount, 0);
    EXPECT_FALSE(my.HasBonus);
    EXPECT_TRUE(my.bonusData.empty());

    EntityData none;
    EXPECT_EQ(none.type, EntityType::NONE);
    EXPECT_EQ(none.strength, 0);
    EXPECT_TRUE(none.extendData.empty());
    EntityData goblin(EntityType::GOBLIN_1, 20, "SWORD_2+40");
    EXPECT_EQ(goblin.type, EntityType::GOBLIN_1);
    EXPECT_EQ(goblin.strength, 20);
    // The extra data is kept as raw text; the record does not split the kind from the strength.
    EXPECT_EQ(goblin.extendData, "SWORD_2+40");
}

// Kind i lands on floor i + 1 when one floor already exists, so the tower ends with 1 + 41 = 42
// floors and floor 1 holds NONE. Existing floors keep their place, and towers after the first are
// left alone.
TEST(LevelRecords, CreateTestDataAddsOneFloorPerKind) {
    LevelDataSO empty;
    // With no tower to add to, the call has to create one first.
    empty.CreateTestData();
    ASSERT_EQ(empty.levelData.enemyTowerDatas.size(), 1u);

    LevelDataSO asset;
    FloorData existing;
    existing.enemyDatas.emplace_back(EntityType::BEE, 7);
    asset.levelData.enemyTowerDatas.resize(2);
    asset.levelData.enemyTowerDatas[0].floorDatas.push_back(existing);
    asset.CreateTestData();
    const auto& floors = asset.levelData.enemyTowerDatas[0].floorDatas;
    ASSERT_EQ(floors.size(), 1 + kEntityTypeCount);
    EXPECT_EQ(floors[0], existing);
    for (size_t i = 0; i < kEntityTypeCount; ++i)
        EXPECT_EQ(floors[1 + i].enemyDatas, std::vector<EntityData>{EntityData(static_cast<EntityType>(i), 1)});
    EXPECT_TRUE(asset.levelData.enemyTowerDatas[1].floorDatas.empty());
}

}  // namespace

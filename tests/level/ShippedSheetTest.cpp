// The level sheet the game ships must parse, cleanly, into levels level setup can build.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "level/EditUtils.h"

namespace {

// A successful parse alone proves little, because occupants with a bad strength are skipped and
// only logged. The test therefore treats each log line as a failure and then walks every hero
// tower, enemy tower, floor and occupant.
TEST(ShippedSheet, EveryLevelBuildsASaneRecord) {
    const std::string path = SS_SOURCE_ASSET_DIR "/levels/ExcelLevelDesign.csv";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "missing " << path;
    std::stringstream text;
    text << file.rdbuf();

    CollectedParseLog log;
    std::string error;
    auto levels = EditUtils::CreateLevelDatas(text.str(), &log, &error);
    // Stops here on failure, since the lines below dereference the result.
    ASSERT_TRUE(levels) << error;
    for (const auto& line : log.lines) ADD_FAILURE() << "parser log: " << line;
    ASSERT_FALSE(levels->empty());

    for (size_t i = 0; i < levels->size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const LevelData& level = (*levels)[i];
        const MyTowerData& my = level.myTowerData;
        // The start floor must exist: a start index of 0 already needs one floor.
        EXPECT_LT(my.startIndex, my.floorCount);
        EXPECT_GT(my.strength, 0);
        for (const auto& item : my.bonusData) EXPECT_GT(item.bonusData.strength, 0) << ToString(item.bonusData.type);
        ASSERT_FALSE(level.enemyTowerDatas.empty());
        for (size_t t = 0; t < level.enemyTowerDatas.size(); ++t) {
            const auto& tower = level.enemyTowerDatas[t];
            EXPECT_FALSE(tower.floorDatas.empty()) << "tower " << t + 1 << " has no floor";
            for (const auto& floor : tower.floorDatas) {
                EXPECT_FALSE(floor.enemyDatas.empty()) << "empty floor in tower " << t + 1;
                for (const auto& entity : floor.enemyDatas) {
                    EXPECT_NE(entity.type, EntityType::NONE);
                    EXPECT_GT(entity.strength, 0) << ToString(entity.type) << " in tower " << t + 1;
                    if (entity.type == EntityType::GOBLIN_1) {
                        // The replacement: a kind name and a strength joined by '+'.
                        auto plus = entity.extendData.find('+');
                        // Must stop the test when there is no '+'. The lines below split at this
                        // position, and npos + 1 wraps to 0, so they would check the wrong text.
                        ASSERT_NE(plus, std::string::npos) << entity.extendData;
                        EXPECT_TRUE(EntityTypeFromName(entity.extendData.substr(0, plus))) << entity.extendData;
                        // For "SWORD_2+40" the '+' is at 7: the first 7 characters name the kind
                        // and the text from 8 on, "40", must be a whole number.
                        EXPECT_TRUE(EditUtils::ParseInt(entity.extendData.substr(plus + 1))) << entity.extendData;
                    }
                }
            }
        }
    }
}

}  // namespace

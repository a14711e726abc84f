#pragma once
// Levels for the solver's tests: the campaign as recorded with the battle corpus (its figures do
// not move when the shipped campaign is redesigned), one level written out row by row, and a
// fixture that gives the model the game's own places and times.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "level/EditUtils.h"
#include "solver/BattleModel.h"
#include "support/SimHarness.h"
#include "tools/ModelGeometry.h"

inline std::vector<LevelData> RecordedCampaign() {
    std::ifstream file(std::string(SS_TEST_DATA_DIR) + "/corpus/campaign.csv", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto levels = EditUtils::CreateLevelDatas(text.str(), nullptr, nullptr);
    return levels ? *levels : std::vector<LevelData>{};
}

// Rows top floor first, the hero's row last (see Level).
inline LevelData OneLevel(const std::vector<std::string>& rows) {
    auto levels = EditUtils::CreateLevelDatas(Level(1, 4, rows), nullptr, nullptr);
    return levels && !levels->empty() ? levels->front() : LevelData{};
}

class MeasuredModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        solver::BattleModel::SetGeometry(MeasureGameGeometry());
        solver::BattleModel::SetTimings(MeasureGameTimings());
    }
};

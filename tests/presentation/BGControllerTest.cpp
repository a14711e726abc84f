/*
 * Checks how the backdrop follows the level. The controller asks for the level through a callback
 * that the fixture points at its own field, so a test sets that field and calls UpdateBG. The
 * expected index moves on after each band of levels, starts over after the last set, and selects
 * the shapes, the land colour and the one active particle object together.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "presentation/BGController.h"
#include "support/EngineFixture.h"

namespace {

class BGControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controller = engine::Node::Create("Backdrop")->AddComponent<BGController>();
        controller->currentLevel = [this] { return level; };
    }
    // Returns the index of the active set, or -1 when none is active. It also reports a failure if
    // a second one is found.
    int ActiveParticleSet() const {
        int active = -1;
        for (size_t i = 0; i < controller->bgDatas.size(); ++i)
            if (controller->bgDatas[i].particleObject->ActiveSelf()) {
                EXPECT_EQ(active, -1) << "only one ambient effect at a time";
                active = static_cast<int>(i);
            }
        return active;
    }
    BGController* controller = nullptr;
    int level = 1;
};

TEST_F(BGControllerTest, TheBackdropChangesEveryFiveLevelsAndWrapsAround) {
    ASSERT_EQ(controller->bgDatas.size(), 4u);
    // The index is (level - 1) / 5 in whole numbers, modulo the 4 sets. Level 5 gives 0 and level
    // 6 gives 1; level 21 gives 4, which wraps to 0, and 26 gives 5, which wraps to 1.
    struct Case {
        int level, backdrop;
    } cases[] = {{1, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {16, 3}, {20, 3}, {21, 0}, {26, 1}};
    for (const Case& c : cases) {
        level = c.level;
        controller->UpdateBG();
        EXPECT_EQ(controller->lastMapDataIndex, c.backdrop) << "level " << c.level;
        EXPECT_EQ(ActiveParticleSet(), c.backdrop) << "level " << c.level;
        const BGData* current = controller->currentBGData();
        ASSERT_NE(current, nullptr);
        for (auto& r : controller->bgs) EXPECT_EQ(r->shapes.size(), current->bg.size()) << "level " << c.level;
        for (auto& r : controller->lands) {
            ASSERT_FALSE(r->shapes.empty());
            EXPECT_EQ(r->shapes[0].fill, current->land[0].fill) << "level " << c.level;
        }
    }
}

TEST_F(BGControllerTest, TheFourSetsLookDifferent) {
    // Compares each pair once. The previous test recognises a set by its land colour, which works
    // because no two sets share one.
    const auto& sets = controller->bgDatas;
    for (size_t i = 0; i < sets.size(); ++i)
        for (size_t j = i + 1; j < sets.size(); ++j) {
            EXPECT_NE(sets[i].bg[0].fill, sets[j].bg[0].fill) << i << " vs " << j;
            EXPECT_NE(sets[i].land[0].fill, sets[j].land[0].fill) << i << " vs " << j;
        }
}

TEST_F(BGControllerTest, OddBandsAndLevelsStayInRange) {
    struct Case {
        int band, level, backdrop;
    } cases[] = {{0, 3, 2}, {-4, 2, 1}, {5, 0, 0}, {5, -12, 0}, {1, 4, 3}};
    for (const Case& c : cases) {
        controller->changeBgDuration = c.band;
        EXPECT_EQ(controller->IndexForLevel(c.level), c.backdrop) << "band " << c.band << ", level " << c.level;
    }
}

}  // namespace

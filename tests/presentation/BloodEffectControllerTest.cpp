/*
 * Follows blood droplets from spawning to arrival. SpawnBlood takes droplets from a pool and
 * throws them out under physics; MoveBloodToPlayer later makes them home in on their target, where
 * they vanish back into the pool and may play a sound. The fixture counts sounds through a
 * callback and uses an Entity as the target. The tests depend on timing: homing begins 0.1 to 0.2
 * s after the call, so the waits are picked to fall before, within or after that window.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Time.h"
#include "presentation/BloodEffect.h"
#include "presentation/BloodEffectController.h"
#include "support/EngineFixture.h"
#include "world/Entity.h"

using engine::Node;
using engine::Vec3;

namespace {

class BloodEffectControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controller = Node::Create("Blood")->AddComponent<BloodEffectController>();
        controller->collectSound = [this] { ++sounds; };
        Node* heroNode = Node::Create("Hero");
        heroNode->SetPosition({-2.f, 0.f, 0.f});
        hero = heroNode->AddComponent<Entity>();
    }
    BloodEffectController* controller = nullptr;
    Entity* hero = nullptr;
    int sounds = 0;
};

TEST_F(BloodEffectControllerTest, DropletCountFollowsTheStrongestEnemyOfTheLevel) {
    struct Case {
        int strongest, limit, strength, droplets;
    } cases[] = {
        {300, 10, 300, 10}, {300, 10, 95, 3}, {300, 10, 20, 1}, {300, 10, 0, 1}, {300, 10, 9000, 10},
        {9, 10, 9, 1},      {9, 10, 500, 1},  {300, 0, 300, 0}, {300, -2, 300, 0},
    };
    for (const Case& c : cases) {
        // Hides the droplets of the previous row, which would otherwise be counted with the new
        // ones.
        controller->HideAll();
        controller->limitBloodEachTime = c.limit;
        controller->SetMaxStrength(c.strongest);
        controller->SpawnBlood(c.strength, {1.f, 1.f, 0.f}, hero->GetNode());
        EXPECT_EQ(controller->VisibleCount(), static_cast<size_t>(c.droplets))
            << "strongest " << c.strongest << ", limit " << c.limit << ", strength " << c.strength;
    }
}

TEST_F(BloodEffectControllerTest, DropletsBurstUnderPhysicsThenHomeIntoTheTargetAndReturnToThePool) {
    controller->SetMaxStrength(300);
    const Vec3 start{1.f, 1.f, 0.f};
    controller->SpawnBlood(300, start, hero->GetNode());
    ASSERT_EQ(controller->pools.size(), 10u);
    RunFor(0.3f);
    for (auto& ref : controller->pools) {
        BloodEffect* drop = ref.Get();
        ASSERT_NE(drop, nullptr);
        EXPECT_FALSE(drop->IsKinematic());
        EXPECT_NE(drop->GetNode()->Position(), start) << "the burst moved it";
        float s = drop->GetNode()->LocalScale().x;
        EXPECT_GE(s, drop->minScale);
        EXPECT_LE(s, drop->maxScale);
    }

    controller->MoveBloodToPlayer();
    RunFor(0.25f);  // every droplet has started homing (0.1..0.2 s) and none has arrived
    for (auto& ref : controller->pools) {
        EXPECT_TRUE(ref->IsKinematic());
        EXPECT_TRUE(ref->startMove);
    }
    // Time for all ten to arrive, while the sound count stays at three.
    RunFor(0.5f);
    EXPECT_EQ(controller->VisibleCount(), 0u);
    EXPECT_EQ(sounds, 3) << "arrivals play the collect sound, at most three per burst";

    controller->SpawnBlood(300, start, hero->GetNode());
    EXPECT_EQ(controller->pools.size(), 10u) << "a second burst reuses the pooled droplets";
}

TEST_F(BloodEffectControllerTest, HidingCancelsAPendingHomingSoAReusedDropletBurstsAgain) {
    controller->SetMaxStrength(100);
    controller->SpawnBlood(10, {0.f, 1.f, 0.f}, hero->GetNode());
    controller->MoveBloodToPlayer();
    controller->HideAll();
    controller->SpawnBlood(10, {0.f, 1.f, 0.f}, hero->GetNode());
    // Past the latest homing start of 0.2 s, so a delayed start surviving from before HideAll
    // would have shown itself on the reused droplet.
    RunFor(0.4f);
    ASSERT_EQ(controller->VisibleCount(), 1u);
    EXPECT_FALSE(controller->pools[0]->startMove);
    EXPECT_FALSE(controller->pools[0]->IsKinematic());
}

TEST_F(BloodEffectControllerTest, DropletsWithoutATargetStayAndOnesWhoseTargetDiesDisappear) {
    controller->SetMaxStrength(100);
    controller->SpawnBlood(10, {0.f, 1.f, 0.f}, nullptr);
    controller->MoveBloodToPlayer();
    RunFor(1.f);
    EXPECT_EQ(controller->VisibleCount(), 1u) << "no target: no homing";

    controller->HideAll();
    controller->SpawnBlood(10, {0.f, 1.f, 0.f}, hero->GetNode());
    controller->MoveBloodToPlayer();
    // Just after the latest start, so the droplet is already on its way when its target is
    // destroyed.
    RunFor(0.22f);
    Node::Destroy(hero->GetNode());
    RunFor(0.1f);
    EXPECT_EQ(controller->VisibleCount(), 0u);
}

TEST_F(BloodEffectControllerTest, CollectSoundsAreLimitedPerBurstAndTheLimitResetsAfterASecond) {
    // The calls come at 0, 0.1, 0.2, 0.3 and 0.4 s. The first three are heard and the last two are
    // dropped.
    for (int i = 0; i < 5; ++i) {
        controller->PlayBloodSound();
        RunFor(0.1f);
    }
    EXPECT_EQ(sounds, 3);
    // The loop ends at 0.5 s, already 0.3 s after the third sound, hence the subtraction.
    RunFor(1.2f - 0.3f);  // 1.2 s after the last played sound (the third, at 0.2 s)
    controller->PlayBloodSound();
    EXPECT_EQ(sounds, 4);
}

TEST_F(BloodEffectControllerTest, ACountBelowTheLimitCarriesIntoTheNextBurst) {
    controller->PlayBloodSound();
    controller->PlayBloodSound();
    // Two seconds do not clear a count of two, because the reset starts only once the limit of
    // three is reached. The next call is the third sound, and the one after it is dropped.
    RunFor(2.f);
    controller->PlayBloodSound();
    controller->PlayBloodSound();
    EXPECT_EQ(sounds, 3);
}

TEST_F(BloodEffectControllerTest, DropletsFollowTheTimeScale) {
    controller->SetMaxStrength(100);
    controller->SpawnBlood(10, {0.f, 1.f, 0.f}, hero->GetNode());
    engine::Time::timeScale = 0.f;
    RunFor(0.5f);
    EXPECT_EQ(controller->pools[0]->GetNode()->Position(), Vec3(0.f, 1.f, 0.f));
    // The scale is global, so it is set back to normal speed before the test ends.
    engine::Time::timeScale = 1.f;
}

}  // namespace

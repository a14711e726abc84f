/*
 * Checks the flash played on a buffed enemy, from its start to its reuse. AddEffect parents an
 * effect to the enemy's node and records it in `dict`, which EffectOn looks up; when the flash
 * ends, the effect is hidden, detached and free for another enemy. `listEffect` holds the effects
 * made so far, so its size shows whether one was reused. The tests measure time in kPlay, the
 * length of one flash.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "presentation/EffectTemplates.h"
#include "presentation/PriestBuffEffectController.h"
#include "presentation/SkeletonAnimator.h"
#include "support/EngineFixture.h"
#include "world/Enemy.h"

using engine::Node;

namespace {

class PriestBuffEffectControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controller = Node::Create("Buffs")->AddComponent<PriestBuffEffectController>();
    }
    Enemy* MakeEnemy(float x) {
        Node* n = Node::Create("Enemy");
        n->SetPosition({x, 2.f, 0.f});
        return n->AddComponent<Enemy>();
    }
    PriestBuffEffectController* controller = nullptr;
    // The animation plays at kBuffSpeed, so its real length is its duration divided by that speed.
    static constexpr float kPlay = EffectTemplates::kBuffDuration / PriestBuffEffectController::kBuffSpeed;
};

TEST_F(PriestBuffEffectControllerTest, ABuffTwiceWithinOneFlashShowsOneEffectThatEndsWithTheFirst) {
    Enemy* enemy = MakeEnemy(3.f);
    controller->AddEffect(enemy->GetNode());
    SkeletonAnimator* effect = controller->EffectOn(enemy->GetNode());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetNode()->GetParent(), enemy->GetNode());
    EXPECT_EQ(effect->GetNode()->Position(), enemy->GetNode()->Position());

    RunFor(kPlay * 0.6f);
    controller->AddEffect(enemy->GetNode());
    EXPECT_EQ(controller->EffectOn(enemy->GetNode()), effect);
    EXPECT_EQ(controller->listEffect.size(), 1u);

    // This makes 1.1 flashes since the first buff. Had the second one restarted the effect, it
    // would run until 1.6 and still be showing here.
    RunFor(kPlay * 0.5f);
    EXPECT_EQ(controller->EffectOn(enemy->GetNode()), nullptr);
    EXPECT_FALSE(effect->GetNode()->ActiveSelf());
    EXPECT_EQ(effect->GetNode()->GetParent(), nullptr) << "detached from the enemy";
}

TEST_F(PriestBuffEffectControllerTest, FinishedEffectsAreReusedAndNullIsIgnored) {
    controller->AddEffect(nullptr);
    EXPECT_TRUE(controller->listEffect.empty());
    controller->AddEffect(MakeEnemy(0.f)->GetNode());
    controller->AddEffect(MakeEnemy(1.f)->GetNode());
    // Both flashes overlap, so neither effect is free and a second one has to be made.
    EXPECT_EQ(controller->listEffect.size(), 2u);
    RunFor(kPlay + 0.1f);
    Enemy* third = MakeEnemy(2.f);
    controller->AddEffect(third->GetNode());
    // The earlier two have ended, so the third enemy gets one of them and the list does not grow.
    EXPECT_EQ(controller->listEffect.size(), 2u);
    EXPECT_NE(controller->EffectOn(third->GetNode()), nullptr);
}

TEST_F(PriestBuffEffectControllerTest, AnEnemyDestroyedDuringItsFlashTakesTheEffectWithIt) {
    Enemy* enemy = MakeEnemy(0.f);
    controller->AddEffect(enemy->GetNode());
    // The effect is a child of this node and goes with it, so the controller must drop its entry
    // and must not hand the dead effect to the next enemy.
    Node::Destroy(enemy->GetNode());
    RunFor(kPlay + 0.1f);
    EXPECT_TRUE(controller->dict.empty());
    Enemy* next = MakeEnemy(1.f);
    controller->AddEffect(next->GetNode());
    ASSERT_NE(controller->EffectOn(next->GetNode()), nullptr);
    EXPECT_TRUE(controller->EffectOn(next->GetNode())->GetNode()->ActiveSelf());
}

TEST_F(PriestBuffEffectControllerTest, ClearingForgetsTheEnemiesButALateEndStillHidesItsEffect) {
    Enemy* enemy = MakeEnemy(0.f);
    controller->AddEffect(enemy->GetNode());
    SkeletonAnimator* first = controller->EffectOn(enemy->GetNode());
    controller->ClearEffect();
    controller->AddEffect(enemy->GetNode());
    SkeletonAnimator* second = controller->EffectOn(enemy->GetNode());
    // Clearing forgets the pairing but does not stop the flash; the first effect is still busy, so
    // the same enemy gets another one.
    EXPECT_NE(first, second);
    RunFor(kPlay + 0.1f);
    // The first effect is no longer in `dict`, yet its end must still hide it, or it would stay on
    // the enemy for good.
    EXPECT_FALSE(first->GetNode()->ActiveSelf());
    EXPECT_EQ(controller->EffectOn(enemy->GetNode()), nullptr);
}

}  // namespace

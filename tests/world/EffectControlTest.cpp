/*
 * Exercises poison that bees leave on a hero, using bare entities and no tower or turn logic.
 * AddEffect stores one record per source, and each _Update call stands for one turn, in which the
 * strongest living source takes a tenth of its own strength. The tests call _Update by hand, so no
 * loss depends on frame timing. The poison visual is created with the first record, hidden with
 * the last and then reused.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "world/EffectControl.h"
#include "support/EngineFixture.h"
#include "world/Entity.h"

using engine::Node;

namespace {

class EffectControlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* heroNode = Node::Create("Hero");
        hero = heroNode->AddComponent<Entity>();
        hero->strength = 1000;
        control = heroNode->AddComponent<EffectControl>();
    }
    Entity* Bee(int strength) {
        auto* bee = Node::Create("Bee")->AddComponent<Entity>();
        bee->strength = strength;
        bee->entityType = EntityType::BEE;
        bee->SetFaction(Faction::ENEMY);
        return bee;
    }
    // Null means either that no visual was made yet or that its node has been destroyed.
    Node* PoisonVisual() {
        auto it = control->particles.find(Effect::BEE);
        return it == control->particles.end() ? nullptr : it->second.Get();
    }
    Entity* hero = nullptr;
    EffectControl* control = nullptr;
};

TEST_F(EffectControlTest, OnlyTheStrongestBeePoisonsEachTurn) {
    Entity* weak = Bee(40);
    Entity* strong = Bee(90);
    control->AddEffect({weak, Effect::BEE});
    control->AddEffect({strong, Effect::BEE});
    control->AddEffect({strong, Effect::BEE});
    EXPECT_EQ(control->effectDatas.size(), 2u) << "one record per source";
    EXPECT_EQ(control->entity.Get(), hero);

    control->_Update();
    // 90 / 10 = 9 is lost; the weaker bee's 4 is not added.
    EXPECT_EQ(hero->strength, 991);
    control->_Update();
    EXPECT_EQ(hero->strength, 982);

    control->RemoveEffect(strong);
    control->_Update();
    // With the strong bee removed the weak one takes over: 40 / 10 = 4.
    EXPECT_EQ(hero->strength, 978);
}

TEST_F(EffectControlTest, TiesGoToTheFirstStungAndWeakBeesDealNothing) {
    // The tenth is truncated, so 55 and 59 cost 5 like 50 does, and 9 costs nothing.
    struct Case {
        int first, second, loss;
    } cases[] = {{55, 50, 5}, {50, 59, 5}, {9, 3, 0}, {-1, 20, 2}};
    for (const Case& c : cases) {
        // Bees of the previous case are still alive, so their records must go or they would
        // compete in this one.
        control->effectDatas.clear();
        hero->strength = 1000;
        control->AddEffect({Bee(c.first), Effect::BEE});
        control->AddEffect({Bee(c.second), Effect::BEE});
        control->_Update();
        EXPECT_EQ(1000 - hero->strength, c.loss) << c.first << " and " << c.second;
    }
}

TEST_F(EffectControlTest, ThePoisonVisualIsMadeOnceAndHiddenWhenTheLastBeeIsGone) {
    Entity* a = Bee(40);
    Entity* b = Bee(60);
    control->AddEffect({a, Effect::BEE});
    Node* visual = PoisonVisual();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->GetParent(), hero->GetNode());
    control->AddEffect({b, Effect::BEE});
    EXPECT_EQ(PoisonVisual(), visual);

    control->RemoveEffect(a);
    EXPECT_TRUE(visual->ActiveSelf()) << "another bee still stings";
    control->RemoveEffect(b);
    EXPECT_FALSE(visual->ActiveSelf());

    control->AddEffect({Bee(30), Effect::BEE});
    EXPECT_EQ(PoisonVisual(), visual);
    EXPECT_TRUE(visual->ActiveSelf());
}

TEST_F(EffectControlTest, ADestroyedBeeNoLongerPoisons) {
    Entity* bee = Bee(90);
    control->AddEffect({bee, Effect::BEE});
    Node::Destroy(bee->GetNode());
    // Destroy is deferred; the frame lets it take effect before the poison is applied.
    RunFrames(1);
    control->_Update();
    EXPECT_EQ(hero->strength, 1000);
}

}  // namespace

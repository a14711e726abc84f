/*
 * Checks how the poison visual follows the bees that sting an entity, using bare nodes and no
 * level. The first bee effect creates the visual under the hero's node; later ones share it, and
 * it is hidden, not destroyed, when the last source is removed.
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
    // A plain Entity with the bee type is enough here: the control is given only a source and an
    // effect.
    Entity* Bee(int strength) {
        auto* bee = Node::Create("Bee")->AddComponent<Entity>();
        bee->strength = strength;
        bee->entityType = EntityType::BEE;
        bee->SetFaction(Faction::ENEMY);
        return bee;
    }
    // Only looks the visual up, so asking for it never creates one; null means none was made or
    // its node is gone.
    Node* PoisonVisual() {
        auto it = control->particles.find(Effect::BEE);
        return it == control->particles.end() ? nullptr : it->second.Get();
    }
    Entity* hero = nullptr;
    EffectControl* control = nullptr;
};

TEST_F(EffectControlTest, ThePoisonVisualIsMadeOnceAndHiddenWhenTheLastBeeIsGone) {
    Entity* a = Bee(40);
    Entity* b = Bee(60);
    control->AddEffect({a, Effect::BEE});
    Node* visual = PoisonVisual();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->GetParent(), hero->GetNode());
    control->AddEffect({b, Effect::BEE});
    EXPECT_EQ(PoisonVisual(), visual);

    // Removal goes by source, so taking away `a` leaves the effect of `b` in place.
    control->RemoveEffect(a);
    EXPECT_TRUE(visual->ActiveSelf()) << "another bee still stings";
    control->RemoveEffect(b);
    EXPECT_FALSE(visual->ActiveSelf());

    control->AddEffect({Bee(30), Effect::BEE});
    EXPECT_EQ(PoisonVisual(), visual);
    EXPECT_TRUE(visual->ActiveSelf());
}

}  // namespace

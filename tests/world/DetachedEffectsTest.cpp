// Effects that leave their owner for the scene root (an arrow's sparks, a bomber's blast) free
// themselves, even when a level load kills every tween while they play.
#include <functional>
#include <string>

#include "engine/Scene.h"
#include "engine/Tween.h"
#include "world/Arrow.h"
#include "world/BomberMan.h"
#include "world/KindsFixture.h"

namespace {

class DetachedEffectsTest : public KindsTest {
protected:
    static int RootsNamed(const std::string& name) {
        int n = 0;
        for (auto& root : engine::Scene::Current().Roots())
            if (root->Name() == name && !root->IsDestroying()) ++n;
        return n;
    }
};

TEST_F(DetachedEffectsTest, LeaveNoRootBehindWhenTheLevelsTweensAreKilled) {
    struct Case {
        const char* what;
        const char* root;  // the detached effect node
        std::function<void()> trigger;
    };
    const Case cases[] = {
        {"arrow impact", "Impact",
         [this] {
             Arrow* arrow = Arrow::Launch("Projectile/Arrow", Hero()->GetNode(), nullptr);
             ASSERT_NE(arrow, nullptr);
             arrow->FlyTo(At(0), nullptr);
             engine::Ref<Arrow> ref(arrow);
             ASSERT_TRUE(engine::Engine::Get().RunUntil([ref] { return !ref.Get(); }, 5.f)) << "the arrow lands";
         }},
        {"bomber blast", "BombPs",
         [this] {
             auto* bomber = At<BomberMan>(0);
             ASSERT_NE(bomber, nullptr);
             bomber->ReceiveDamage(10, nullptr, EntityType::NONE);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(1000, {{{EntityType::BOMBER_1, 300}}});
        c.trigger();
        EXPECT_EQ(RootsNamed(c.root), 1) << c.what << ": the effect plays at the root";
        engine::Tween::KillAll(false);  // what every level load does
        RunFor(2.5f);
        EXPECT_EQ(RootsNamed(c.root), 0) << c.what << ": freed once its particles are gone";
        TearDown();
    }
}

}  // namespace

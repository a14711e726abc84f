// Every template "Entity/<TYPE>" carries the animations its class plays: a missing one never
// reports completion, and the step waiting for it (a strike, a return, a bone's appearance)
// would stall the turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleScene.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "presentation/SkeletonAnimator.h"
#include "support/EngineFixture.h"
#include "world/Arrow.h"
#include "world/Bee.h"
#include "world/BossEntity.h"
#include "world/DualDragon.h"
#include "world/Enemy.h"
#include "world/PetDragon.h"
#include "world/RangeEnemy.h"
#include "world/Spider.h"
#include "world/StarStrikeObject.h"
#include "world/Vampire.h"

namespace {

using Anim = AnimationDefine::ActionAnimation;

// One animation that a skeleton must have. A null skeleton marks a missing part, and for
// projectiles the animation field then carries the name of the template that was not found.
struct Need {
    SkeletonAnimator* skeleton;
    std::string animation;
    std::string role;
};

void Add(std::vector<Need>& out, SkeletonAnimator* s, Anim a, const std::string& role) {
    out.push_back({s, AnimationDefine::GetAnimation(a), role});
}

// Reads the animation choices from the entity at the moment of the call, so a kind with levels
// must have its level set first.
void AddBody(std::vector<Need>& out, Entity* e, SkeletonAnimator* s, const std::string& role) {
    Add(out, s, e->idleAnim, role + " idle");
    Add(out, s, e->dieAnim, role + " death");
    Add(out, s, e->GetAttackAnimName(), role + " attack");
}

// Lists what one entity will play, choosing by dynamic_cast. The order of the checks matters: the
// early returns for pets, items, bosses and bees keep them from the single-body checks at the end,
// while the later checks add to each other. It changes the entity, leaving bosses and bees at
// their last level.
std::vector<Need> NeedsOf(Entity* e) {
    std::vector<Need> out;
    SkeletonAnimator* body = e->skeletonAnimator.Get();
    // Must stay ahead of the BonusEntity check, which returns an empty list and would skip the
    // animations of a pet that is also an item.
    if (auto* pet = dynamic_cast<PetDragon*>(e)) {
        for (Anim a : {Anim::Egg_Appear, Anim::Idle, Anim::Attack, Anim::PowerUp}) Add(out, body, a, "pet");
        // The null skeleton makes the calling test fail with the template's name in its message.
        if (!engine::Prefabs::Has(pet->arrowTemplate)) out.push_back({nullptr, pet->arrowTemplate, "projectile"});
        return out;
    }
    if (dynamic_cast<BonusEntity*>(e)) return out;  // items play nothing
    if (auto* boss = dynamic_cast<BossEntity*>(e)) {
        for (int level = 0; level < BossEntity::kLevelCount; ++level) {
            // SetLevel comes before the skeleton is read, because each level may show another
            // skeleton and other animations.
            boss->SetLevel(level);
            SkeletonAnimator* s = boss->skeletonAnimator.Get();
            std::string role = "level " + std::to_string(level);
            AddBody(out, e, s, role);
            if (dynamic_cast<Spider*>(e)) out.push_back({s, Spider::kShootsWebs, role + " web shot"});
        }
        // The web has a skeleton of its own that does not depend on the level, so it is listed
        // once, after the loop.
        if (auto* spider = dynamic_cast<Spider*>(e)) {
            out.push_back({spider->web.Get(), Spider::kWebAppear, "web"});
            out.push_back({spider->web.Get(), Spider::kWebDisappear, "web"});
        }
        return out;
    }
    if (auto* bee = dynamic_cast<Bee*>(e)) {
        for (int level = 0; level < 3; ++level) {
            bee->SetLevel(level);
            AddBody(out, e, bee->skeletonAnimator.Get(), "level " + std::to_string(level));
        }
        return out;
    }
    AddBody(out, e, body, "body");
    // The break plays on a separate effect skeleton, not on the bearer's body.
    if (auto* shield = dynamic_cast<EnemyShield*>(e)) Add(out, shield->brokenArmorEffect.Get(), Anim::Broken, "shield break");
    if (auto* dual = dynamic_cast<DualSwordEnemy*>(e)) Add(out, body, dual->attack2, "second blow");
    // A werewolf that has risen uses a second set of animations on the same body, so both sets are
    // needed.
    if (auto* wolf = dynamic_cast<WereWolf*>(e)) {
        Add(out, body, wolf->attack2Anim, "risen attack");
        Add(out, body, wolf->idle2Anim, "risen idle");
        Add(out, body, wolf->die2Anim, "risen death");
    }
    if (auto* dragon = dynamic_cast<DualDragon*>(e)) {
        Add(out, body, dragon->attack2Anim, "second head");
        if (!engine::Prefabs::Has(dragon->arrowTemplate2)) out.push_back({nullptr, dragon->arrowTemplate2, "projectile"});
    }
    if (dynamic_cast<Vampire*>(e)) Add(out, body, Anim::Attack2, "bite");
    // A vampire bites instead of shooting, so it is kept out of the projectile check even when it
    // passes the cast to RangeEnemy.
    if (auto* range = dynamic_cast<RangeEnemy*>(e); range && !dynamic_cast<Vampire*>(e))
        if (!engine::Prefabs::Has(range->arrowTemplate)) out.push_back({nullptr, range->arrowTemplate, "projectile"});
    return out;
}

class KindTemplatesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Templates must be registered before the first Instantiate, or the lookups by name find
        // nothing.
        RegisterBattleTemplates();
    }
};

TEST_F(KindTemplatesTest, EveryKindHasTheAnimationsItsClassPlays) {
    // Starts at 1, so the enum value 0 is not expected to have a template. A kind added to the
    // enum is covered without touching this test.
    for (size_t i = 1; i < kEntityTypeCount; ++i) {
        std::string kind(ToString(static_cast<EntityType>(i)));
        engine::Node* n = engine::Prefabs::Instantiate("Entity/" + kind);
        ASSERT_TRUE(n) << kind;
        auto* e = n->GetComponent<Entity>();
        ASSERT_TRUE(e) << kind;
        for (const Need& need : NeedsOf(e)) {
            // A missing skeleton ends the whole test, since the next line dereferences it; a
            // missing animation is only recorded, so one run can report several.
            ASSERT_TRUE(need.skeleton) << kind << ": no skeleton or template for " << need.role << " (" << need.animation << ")";
            engine::SkeletonAnimation* s = need.skeleton->GetSkeletonAnimation();
            ASSERT_TRUE(s) << kind << ": " << need.role;
            EXPECT_TRUE(s->FindAnimation(need.animation)) << kind << " lacks " << need.animation << " (" << need.role << ")";
        }
        // Removes the entity at once, so that kinds do not pile up in the scene during the loop.
        engine::Node::DestroyImmediate(n);
    }
}

TEST_F(KindTemplatesTest, ProjectilesAndTheFallingStar) {
    for (const char* name : {"Projectile/Arrow", "Projectile/Bolt", "Projectile/Fire", "Projectile/PetFire"}) {
        engine::Node* n = engine::Prefabs::Instantiate(name);
        ASSERT_TRUE(n) << name;
        auto* arrow = n->GetComponent<Arrow>();
        ASSERT_TRUE(arrow) << name;
        EXPECT_GT(arrow->velocity, 1.f) << name;
    }
    engine::Node* n = engine::Prefabs::Instantiate("Effect/StarStrike");
    ASSERT_TRUE(n);
    auto* star = n->GetComponent<StarStrikeObject>();
    // The left side guards the right one: anim is read only when the component was found.
    ASSERT_TRUE(star && star->anim.Get());
    engine::SkeletonAnimation* s = star->anim.Get()->GetSkeletonAnimation();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->FindAnimation(StarStrikeObject::kFly));
    EXPECT_TRUE(s->FindAnimation(StarStrikeObject::kExplosion));
}

}  // namespace

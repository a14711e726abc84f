// Towers, floors, the entity base and the hero, on the real templates through the headless loop.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "meta/MCSkin.h"
#include "presentation/SkeletonAnimator.h"
#include "services/AnalyticsLog.h"
#include "world/Enemy.h"
#include "world/KindsFixture.h"

namespace {

EntityData Sword(int s) { return {EntityType::SWORD_1, s, ""}; }

class BattleCoreTest : public KindsTest {
protected:
    float Step(Tower* t) const { return t->StoreyStep(); }
    static float LocalY(Floor* f) { return f->GetNode()->LocalPosition().y; }
};

// Strengths 1, 2, 3 go in bottom first, so floor i must hold i + 1 and stand i storeys up. The
// roof rests at three storeys, one above the top floor's own position.
TEST_F(BattleCoreTest, TowerBuildsTopRecordLastAndStacksByStoreys) {
    Build(100, {{Sword(1)}, {Sword(2)}, {Sword(3)}});  // bottom first
    Tower* t = EnemyTower();
    ASSERT_EQ(t->FloorCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(LocalY(t->GetFloor(i)), float(i) * Step(t)) << "floor " << i;
        EXPECT_EQ(At(i)->strength, i + 1);
    }
    EXPECT_FLOAT_EQ(t->roof.Get()->LocalPosition().y, 3.f * Step(t));
}

// A tall tower is built without moving every floor at each insertion, yet each floor and the
// roof end exactly where one-storey-at-a-time moves put them (the same float sums).
TEST_F(BattleCoreTest, ATallTowerRisesIntoTheSamePlacesAsOneStoreyAtATime) {
    const int n = 40;
    std::vector<std::vector<EntityData>> floors(size_t(n), {Sword(1)});
    Build(100, floors);
    Tower* t = EnemyTower();
    ASSERT_EQ(t->FloorCount(), n);
    // y is summed storey by storey, not computed as i * step: float addition rounds as it goes,
    // and the checks here ask for exact equality. Forty storeys give a difference in rounding room
    // to show.
    float y = 0.f;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(LocalY(t->GetFloor(i)), y) << "floor " << i;
        y += Step(t);
    }
    EXPECT_EQ(t->roof.Get()->LocalPosition().y, y) << "the roof sits on the top floor";
}

TEST_F(BattleCoreTest, LandingFloorTable) {
    struct Case {
        int floors;
        bool itemOnFloor2;
        int expected;
    };
    // The first and last rows differ by one item on floor 2, which sends the landing to floor 0
    // and not to a neighbour of floor 2. A tower of one floor has no floor 2, so it gives 0 as
    // well.
    for (const Case c : {Case{5, false, 2}, Case{4, false, 2}, Case{1, false, 0}, Case{5, true, 0}}) {
        std::vector<MyTowerBonusData> items;
        if (c.itemOnFloor2) items.push_back({2, {EntityType::BONUS_SWORD_3, 10, ""}});
        Build(100, {{Sword(1)}}, {}, items, c.floors);
        Tower* mine = game->MyTower();
        EXPECT_EQ(mine->IndexOf(mine->GetAvailableJumpbackFloor()), c.expected) << c.floors << " floors";
        // The fixture is taken down and set up by hand so that the next case starts afresh. The
        // order matters: the last SetUp leaves a live fixture for the TearDown that gtest itself
        // runs after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(BattleCoreTest, RemovingAFloorDropsTheOnesAboveAndCallsBackAfterTheShrink) {
    Build(100, {{Sword(1)}, {Sword(2)}, {Sword(3)}, {Sword(4)}});
    Tower* t = EnemyTower();
    // Held by reference before the removal, because the indices shift: what is floor 2 here must
    // answer to index 1 afterwards, and floor 3 to index 2.
    engine::Ref<Floor> f2(t->GetFloor(2)), f3(t->GetFloor(3));
    bool done = false;
    t->RemoveFloor(1, [&] { done = true; });
    // The two waits bracket the shrink: at 0.15 s it is still under way, at 0.35 s in total it has
    // ended and the callback has run.
    RunFor(0.15f);
    EXPECT_FALSE(done);
    EXPECT_EQ(t->FloorCount(), 4) << "the list keeps the floor until it is gone";
    RunFor(0.2f);
    EXPECT_TRUE(done);
    ASSERT_EQ(t->FloorCount(), 3);
    EXPECT_EQ(t->GetFloor(1), f2.Get());
    EXPECT_NEAR(LocalY(f2.Get()), 1.f * Step(t), 1e-4f);
    EXPECT_NEAR(LocalY(f3.Get()), 2.f * Step(t), 1e-4f);
    EXPECT_NEAR(t->roof.Get()->LocalPosition().y, 3.f * Step(t), 1e-4f);
    bool outside = false;
    // Three floors are left, so 7 is out of range. No frame runs between the call and the check,
    // so the callback has to come from inside RemoveFloor.
    t->RemoveFloor(7, [&] { outside = true; });
    EXPECT_TRUE(outside) << "an index out of range calls back at once";
}

TEST_F(BattleCoreTest, TowerCompletesOnlyWhenEveryFloorIsClearedInAnyOrder) {
    for (std::vector<int> order : {std::vector<int>{0, 1, 2}, {2, 0, 1}, {1, 2, 0}}) {
        Build(100, {{Sword(1)}, {Sword(2)}, {Sword(3)}});
        int completions = 0;
        EnemyTower()->SetOnCompleteTowerCallback([&] { ++completions; });
        // Collected before the first death, since a dying occupant leaves its floor's list and
        // could not be looked up there afterwards.
        std::vector<Entity*> occupants{At(0), At(1), At(2)};
        for (size_t k = 0; k < order.size(); ++k) {
            // Checked before each kill, so the count must still be 0 with two of the three floors
            // cleared, whichever floor is left.
            EXPECT_EQ(completions, 0) << "after " << k << " floors";
            occupants[size_t(order[k])]->Die();
        }
        EXPECT_EQ(completions, 1);
        TearDown();
        SetUp();
    }
}

TEST_F(BattleCoreTest, OccupantsAreLaidOutAroundTheHolder) {
    Build(100, {{Sword(1)}});
    Floor* f = EnemyFloor(0);
    const float e = f->enemyDistance;
    struct Case {
        size_t n;
        std::vector<float> xs;
        float labelScale;
    };
    // Positions are in units of the floor's enemyDistance: two occupants stand 1.15 apart, three
    // and four stand 1 apart, and each group is centred on 0. A negative labelScale means that the
    // scale is not checked for that row.
    const Case cases[] = {
        {2, {-0.575f * e, 0.575f * e}, 1.0f},
        {3, {-e, 0.f, e}, 0.9f},
        {4, {-1.5f * e, -0.5f * e, 0.5f * e, 1.5f * e}, -1.f},  // four leave the scales alone
    };
    // The rows build on one another: the same floor grows from one occupant to two, three and
    // four, so their order matters. The scale of 0.9 found on the first of four was set when there
    // were three. Index -1 adds at the end, which makes four[3] the newcomer.
    for (const auto& c : cases) {
        while (f->Enemies().size() < c.n) f->AddEnemy(game->Level().CreateEntity(Sword(5)), -1);
        auto occupants = f->Enemies();
        ASSERT_EQ(occupants.size(), c.n);
        for (size_t i = 0; i < c.n; ++i) {
            EXPECT_NEAR(occupants[i]->GetNode()->LocalPosition().x, c.xs[i], 1e-4f) << c.n << " occupants, #" << i;
            if (c.labelScale > 0) {
                EXPECT_FLOAT_EQ(occupants[i]->strengthText.Get()->GetNode()->LocalScale().x, c.labelScale);
            }
        }
    }
    auto four = f->Enemies();
    EXPECT_FLOAT_EQ(four[0]->strengthText.Get()->GetNode()->LocalScale().x, 0.9f) << "kept from three";
    EXPECT_FLOAT_EQ(four[3]->strengthText.Get()->GetNode()->LocalScale().x, 1.0f) << "the newcomer's own";
    Entity* first = game->Level().CreateEntity(Sword(9));
    f->AddEnemy(first, 0);
    EXPECT_EQ(f->FirstEnemy(), first) << "index 0 puts it first in fight order";
}

TEST_F(BattleCoreTest, LockShowsOnHighEnemyFloorsAndLiftsAsTheTowerShrinks) {
    // Five enemy floors put one floor, index 4, at the height where the lock shows. The hero's
    // tower gets six, so it reaches that height too and still must show none.
    Build(100, {{Sword(1)}, {Sword(1)}, {Sword(1)}, {Sword(1)}, {Sword(1)}}, {}, {}, 6);
    EXPECT_FALSE(EnemyFloor(3)->IsLockShowing());
    EXPECT_TRUE(EnemyFloor(4)->IsLockShowing());
    EXPECT_TRUE(EnemyFloor(4)->IsLocked());
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(MyFloor(i)->IsLockShowing()) << "the hero's tower never locks";
    // The floor is held by reference because removing floor 0 moves it from index 4 to 3, and
    // EnemyFloor(4) would no longer find it.
    engine::Ref<Floor> top(EnemyFloor(4));
    EnemyTower()->RemoveFloor(0, nullptr);
    RunFor(0.35f);
    EXPECT_EQ(top.Get()->CurrentIndexInTower(), 3);
    EXPECT_FALSE(top.Get()->IsLockShowing());
    EXPECT_FALSE(top.Get()->IsLocked());
}

// The two forms of ReceiveDamage differ at equality: a blow from an entity of 50 leaves a target
// of 50 alive, while a plain amount of 40 takes a target of 40 to 0 and kills it.
TEST_F(BattleCoreTest, StrengthRuleOfTheEntityBase) {
    Build(100, {{Sword(50), Sword(50), Sword(40)}});
    Entity* a = At(0, 0);
    Entity* b = At(0, 1);
    a->ReceiveDamage(b, nullptr);
    EXPECT_TRUE(a->IsAlive) << "equal strength: the target survives";
    Entity* c = At(0, 2);
    c->ReceiveDamage(40, nullptr, EntityType::SWORD_1);
    EXPECT_FALSE(c->IsAlive) << "damage to exactly 0 kills";
}

// A dying occupant leaves its floor's list at once but plays its fall for a while: its badge's
// plate goes with its number, not with its floor.
TEST_F(BattleCoreTest, ADyingOccupantShowsNoBlankBadge) {
    Build(100, {{Sword(10), Sword(20)}, {Sword(30)}});
    RunFrames(2);  // the badges are laid out
    Entity* dying = At(0, 0);
    ASSERT_NE(dying, nullptr);
    engine::Ref<Entity> ref(dying);
    // Looks the plate up again through the reference at each call, so it gives null once the body
    // is gone where a stored pointer would dangle.
    auto plate = [&ref]() -> engine::SpriteRenderer* {
        Entity* e = ref.Get();
        engine::TextLabel* label = e ? e->strengthText.Get() : nullptr;
        return label ? label->GetNode()->GetComponent<engine::SpriteRenderer>() : nullptr;
    };
    ASSERT_NE(plate(), nullptr);
    EXPECT_TRUE(plate()->IsEnabled());
    dying->ReceiveDamage(10, nullptr, EntityType::SWORD_1);
    ASSERT_FALSE(dying->IsAlive);
    RunFrames(3);
    ASSERT_NE(ref.Get(), nullptr) << "still falling";
    EXPECT_FALSE(plate()->IsEnabled()) << "no empty plate over the falling body";
    // The dead occupant has left the list, so index 0 now names the one of strength 20.
    Entity* next = At(0, 0);
    ASSERT_NE(next, nullptr);
    engine::TextLabel* nextLabel = next->strengthText.Get();
    EXPECT_TRUE(nextLabel->GetNode()->GetComponent<engine::SpriteRenderer>()->IsEnabled()) << "its neighbour keeps its own";
}

TEST_F(BattleCoreTest, AttackRangeDecidesTheApproach) {
    // The pair pins the edge of the range: 0.7 still counts as in reach, 0.7001 does not.
    for (float gap : {0.7f, 0.7001f}) {
        Build(100, {{Sword(10), Sword(10)}});
        Entity* a = At(0, 0);
        Entity* b = At(0, 1);
        // Placed by hand, because the floor's own layout would otherwise set the gap between the
        // two.
        b->GetNode()->SetPosition(a->Position() + engine::Vec3{gap, 0.f, 0.f});
        float startX = a->Position().x;
        a->Attack(b, nullptr, true);
        RunFor(0.25f);
        if (gap <= 0.7f) {
            EXPECT_FLOAT_EQ(a->Position().x, startX) << "in range: no step";
        } else {
            EXPECT_GT(a->Position().x, startX) << "0.0001 too far: steps toward the target";
        }
        TearDown();
        SetUp();
    }
}

// Death bursts are left at the scene root when their enemy goes; they must free themselves.
TEST_F(BattleCoreTest, TheSceneDoesNotGrowOverManyKillsAndRestarts) {
    // The first and last rounds are compared, so roots that are there in every round do not
    // matter. If each kill left one burst behind, the last count would exceed the first by nine:
    // three kills in each of the three rounds between.
    std::vector<size_t> roots;
    for (int round = 0; round < 4; ++round) {
        Build(1000, {{Sword(1)}, {Sword(1)}, {Sword(1)}});
        for (int kill = 0; kill < 3; ++kill) ASSERT_TRUE(Tap(EnemyFloor(0))) << "round " << round;
        RunFor(3.f);  // the bursts play out
        game->Level().RemoveAllOldLevel();
        game->SetIsFighting(false, 0.f);
        RunFrames(LevelLife::kRebuildFrames);
        roots.push_back(engine::Scene::Current().Roots().size());
    }
    EXPECT_EQ(roots.front(), roots.back()) << "roots after each round: " << ::testing::PrintToString(roots);
}

// A move tween dies with its node; the attacker's turn must still hear back, exactly once.
TEST_F(BattleCoreTest, AnAttackerDestroyedMidMoveStillEndsItsTurn) {
    Build(100, {{Sword(10), Sword(10)}});
    Entity* a = At(0, 0);
    Entity* b = At(0, 1);
    // Three units is well beyond the attack range of 0.7, so the attacker has to walk and can be
    // destroyed on the way.
    b->GetNode()->SetPosition(a->Position() + engine::Vec3{3.f, 0.f, 0.f});
    int calls = 0;
    a->Attack(b, [&calls] { ++calls; }, true);
    RunFor(0.2f);
    ASSERT_EQ(calls, 0) << "still on its way";
    engine::Node::Destroy(a->GetNode());
    // Runs on for a full second so that a second, late call would be counted too.
    RunFor(1.f);
    EXPECT_EQ(calls, 1);
}

TEST_F(BattleCoreTest, KillRewardIsTheWorthWhenTheStrikeBegan) {
    Build(100, {{Sword(40)}});
    Entity* enemy = At(0);
    // Lowers the current strength but not originStrength, so the two can be told apart: a reward
    // of 40 takes the hero from 100 to 140, where the current strength would give 110.
    enemy->strength = 10;  // worn down by arrows: still worth 40
    bool done = false;
    Hero()->Attack(enemy, [&] { done = true; }, false);
    RunFor(3.f);
    ASSERT_TRUE(done);
    EXPECT_EQ(Hero()->LastDefeatedEnemyStrength(), 40);
    EXPECT_EQ(Hero()->strength, 100) << "the hero banks the kill until it is back";
    bool applied = false;
    // Called directly, with no jump back, to apply the banked 40. Until then the hero's strength
    // has to stay at 100.
    Hero()->AddStrengthAfterJump([&] { applied = true; });
    RunFor(2.f);
    EXPECT_TRUE(applied);
    EXPECT_EQ(Hero()->strength, 140);
    EXPECT_EQ(Hero()->originStrength, 100) << "the hero's worth stays its level-start strength";
}

// The strength moves at once, 40 + 10 + 20 = 70, while the label is given two seconds to reach it.
// An enemy's originStrength rises with its gains, whereas the hero's stays where the level began.
TEST_F(BattleCoreTest, TwoQuickGainsCountToTheTotal) {
    Build(100, {{Sword(40)}});
    Entity* enemy = At(0);
    enemy->AddStrength(10);
    RunFrames(3);
    enemy->AddStrength(20);
    EXPECT_EQ(enemy->strength, 70);
    EXPECT_EQ(enemy->originStrength, 70);
    RunFor(2.f);
    EXPECT_EQ(enemy->strengthText.Get()->GetText(), "70");
}

TEST_F(BattleCoreTest, HeroAttackAnimationAndSwordByLookLevel) {
    Build(100, {{Sword(1)}});
    Player* hero = Hero();
    ASSERT_EQ(hero->CurrentSkinName(), "DEFAULT");
    ASSERT_EQ(hero->CurrentLevel(), 0);
    using A = AnimationDefine::ActionAnimation;
    // The first look may answer with any of three attacks, so it is asked repeatedly. The test
    // does not require that all three turn up.
    for (int i = 0; i < 20; ++i) {
        A a = hero->GetAttackAnimName();
        EXPECT_TRUE(a == A::Attack_1 || a == A::Attack_2 || a == A::Attack_3);
    }
    // Set to exactly the strength listed for index 2, which shows that reaching the figure is
    // enough and that the look can go from 0 to 2 without stopping at 1.
    hero->strength = Player::DefaultLevelSkeletons()[2].strength;
    ASSERT_TRUE(hero->CheckLevel());
    EXPECT_EQ(hero->CurrentLevel(), 2);
    EXPECT_EQ(hero->GetAttackAnimName(), A::Attack_1);
    engine::Skeleton* sk = hero->skeletonAnimator.Get()->GetSkeletonAnimation()->GetSkeleton();
    int sword = sk->Data().FindSlot("sword");
    ASSERT_GE(sword, 0);
    EXPECT_EQ(sk->Slots()[size_t(sword)].base, sk->FindAttachment(sword, "Weapon_2"));
    hero->OnSetSkin("ZORO");
    EXPECT_EQ(hero->CurrentLevel(), 2) << "a new skin takes the level of the current strength";
    // Indices start at 0, so index 3 is the fourth look, the one that goes with Attack_LVL4.
    hero->strength = Player::DefaultLevelSkeletons()[3].strength;
    hero->CheckLevel();
    EXPECT_EQ(hero->GetAttackAnimName(), A::Attack_LVL4);
}

// The registry's records may be replaced (a reload, a new registry): the hero keeps its skin.
TEST_F(BattleCoreTest, TheWornSkinSurvivesTheRegistryBeingReplaced) {
    Build(100, {{Sword(1)}});
    Player* hero = Hero();
    hero->OnSetSkin("ZORO");
    ASSERT_EQ(hero->CurrentSkinName(), "ZORO");
    ResourceController* registry = ResourceController::Instance();
    // The copy is built first and then moved in, so the old records are freed. A hero that kept a
    // pointer to its record would now read freed memory.
    registry->skinDatas = std::vector<SkinData>(registry->skinDatas);  // new storage, old freed
    EXPECT_EQ(hero->CurrentSkinName(), "ZORO");
    EXPECT_FALSE(hero->WearsDefaultSkin());
    // `registry` dangles from here on, so what follows asks the hero alone.
    engine::Node::DestroyImmediate(registry->GetNode());
    EXPECT_EQ(hero->CurrentSkinName(), "ZORO") << "no registry at all";
    hero->OnSetSkin("DEFAULT");
    EXPECT_EQ(hero->CurrentSkinName(), "ZORO") << "without a registry a skin change is ignored";
}

TEST_F(BattleCoreTest, JumpPowerExamples) {
    struct Case {
        engine::Vec3 from, to;
        float expected;
    };
    // The base power of 1 is divided by the height of the jump. Ten up and ten down both come to
    // 0.1, but the minimum of 2 applies to the way down alone.
    const Case cases[] = {
        {{0, 0.4f, 0}, {0, 0, 0}, 2.5f},   // 0.4 down: 1 / 0.4
        {{0, 10, 0}, {0, 0, 0}, 2.f},      // 10 down: 0.1 raised to 2
        {{0, 0, 0}, {0, 10, 0}, 0.1f},     // 10 up stays 0.1
    };
    for (const auto& c : cases) EXPECT_NEAR(Player::JumpPowerFor(1.f, c.from, c.to), c.expected, 1e-5f);
}

TEST_F(BattleCoreTest, ABlowThatKillsTheHeroInTheAirReportsTheLossOnce) {
    Build(100, {{Sword(10)}});
    // Events sent before this point, by Build or earlier, would otherwise be counted with the
    // loss.
    AnalyticsLog::ClearSentEvents();
    bool landed = false;
    Hero()->JumpToFloor(EnemyFloor(0), [&] { landed = true; });
    RunFor(0.35f);  // airborne; the landing animation (with its completion) is due at 0.5 s
    Hero()->ReceiveDamage(500, nullptr, EntityType::BEE);
    // The second blow falls on a hero already dead. If it were reported as well, the count would
    // be 4: two losses, each sent to two services.
    Hero()->ReceiveDamage(500, nullptr, EntityType::BEE);
    RunFor(25.f);  // slow motion stretches the death
    int fails = 0;
    for (auto& e : AnalyticsLog::SentEvents()) fails += e.name == "level_fail";
    EXPECT_EQ(fails, 2) << "one loss, sent to each analytics service once";
    EXPECT_FALSE(Hero()->IsAlive);
    EXPECT_FALSE(landed) << "a dead hero's jump does not land";
}

}  // namespace

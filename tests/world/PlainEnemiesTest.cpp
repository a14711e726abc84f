// The plain enemies' rules through whole turns (armoured hero, shields, dual swords, goblins,
// werewolves), and the restart and analytics rules of a level.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Time.h"
#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "level/LevelController.h"
#include "services/AnalyticsLog.h"
#include "support/SimHarness.h"
#include "engine/Scene.h"
#include "presentation/SkeletonAnimator.h"
#include "world/Enemy.h"
#include "world/Entity.h"
#include "world/Player.h"

using nlohmann::json;

namespace {

class PlainEnemiesTest : public SimTest {};

// Looks in the first enemy tower only. The reference points into `r`, so the result has to stay in
// a local while it is used. A const json does not create missing entries, so the floor and the
// occupant must exist.
const json& Occupant(const json& r, size_t floor, size_t index = 0) {
    return r["enemyTowers"][0]["floors"][floor]["occupants"][index];
}

TEST_F(PlainEnemiesTest, ArmouredHeroSubtractsInsteadOfComparing) {
    // Hero 50 picks up 10 armour, then strikes enemies of 50 and 80.
    json even = Simulate(Level(1, 4, {"BONUS_ARMOR_1,10,SWORD_1,9", "MC,50,SWORD_1,50"}), 1, "p1,e0");
    // The enemy falls to the first blow and never answers, which is why the armour is still 10.
    EXPECT_EQ(even["hero"]["strength"], 100) << "50 - 50 = 0 kills, the hero earns 50";
    EXPECT_EQ(even["hero"]["armor"], 10);
    json strong = Simulate(Level(1, 4, {"BONUS_ARMOR_1,10,SWORD_1,9", "MC,50,SWORD_1,80"}), 1, "p1,e0");
    EXPECT_EQ(Occupant(strong, 0)["strength"], 30);
    // The report shows a negative armour as 0, so the raw value is read from the live hero. This
    // has to happen before the next Simulate, while the hero is still the one from `strong`.
    Player* hero = GameController::Instance() ? GameController::Instance()->Hero() : nullptr;
    ASSERT_TRUE(hero);
    // 80 - 50 leaves 30, and 10 - 30 = -20. The excess does not carry over to the hero's strength,
    // which stays at 50.
    EXPECT_EQ(hero->armor, -20) << "the enemy's 30 hit the armour";
    EXPECT_EQ(strong["hero"]["armor"], 0) << "a broken armour is reported as none";
    EXPECT_EQ(strong["hero"]["strength"], 50);
    json plain = Simulate(Level(1, 4, {",,SWORD_1,9", "MC,50,SWORD_1,50"}), 1, "e0");
    EXPECT_EQ(plain["hero"]["alive"], false) << "without armour 50 against 50 kills the hero";
}

TEST_F(PlainEnemiesTest, ShieldTakesTheWholeBlowAndTheBearerStrikesBack) {
    json r = Simulate(Level(1, 4, {",,SWORD_1,9", "MC,100,ENEMY_SHIELD_1,40"}), 1, "e0");
    const json& bearer = Occupant(r, 0);
    // The shield starts at the bearer's 40 and takes the whole blow: 40 - 100 = -60. The bearer
    // then answers with its untouched 40, leaving the hero 60.
    EXPECT_EQ(bearer["shield"], -60);
    EXPECT_EQ(bearer["strength"], 40);
    EXPECT_EQ(bearer["alive"], true);
    EXPECT_EQ(r["hero"]["strength"], 60);
    // Plays the level again from its start with two visits, so the second meets a bearer whose
    // shield is already spent: 60 beats 40, and 60 + 40 = 100.
    json second = Simulate(Level(1, 4, {",,SWORD_1,9", "MC,100,ENEMY_SHIELD_1,40"}), 1, "e0,e0");
    EXPECT_EQ(second["hero"]["strength"], 100) << "the unshielded bearer of 40 dies to 60 and is worth 40";
}

TEST_F(PlainEnemiesTest, DualSwordStrikesFirstBelowTwiceItsStrength) {
    struct Case {
        int hero, dual;
        bool heroAlive;
        int heroStrength;
    };
    // The dual sword opens when the hero has less than twice its strength; at exactly twice, the
    // hero does. In the last case the double is 3000000000, which would turn negative in 32 bits
    // and wrongly let the hero open.
    const Case cases[] = {
        {199, 100, false, 0},  // 199 < 200: two blows of 100 kill
        {200, 100, true, 300},  // the hero strikes first and kills
        // Twice the dual sword is beyond 32 bits: still below it, so the dual sword strikes first.
        {2000000000, 1500000000, false, 0},
    };
    for (const auto& c : cases) {
        json r = Simulate(Level(1, 4, {",,SWORD_1,1", "MC," + std::to_string(c.hero) + ",DUAL_SWORD_1," + std::to_string(c.dual)}),
                          1, "e0");
        EXPECT_EQ(r["hero"]["alive"], c.heroAlive) << c.hero << " vs " << c.dual;
        if (c.heroAlive) {
            EXPECT_EQ(r["hero"]["strength"], c.heroStrength) << c.hero << " vs " << c.dual;
        }
    }
}

TEST_F(PlainEnemiesTest, GoblinLeavesItsReplacementInPlace) {
    json r = Simulate(Level(1, 4, {",,SWORD_1,1", "MC,100,GOBLIN_1[SWORD_1+30]/SWORD_2,20/50"}), 1, "e0");
    // Only the goblin's 20 is earned: the replacement of 30 appears in this exchange but is not
    // fought in it.
    EXPECT_EQ(r["hero"]["strength"], 120);
    const json& floor = r["enemyTowers"][0]["floors"][0]["occupants"];
    ASSERT_EQ(floor.size(), 2u) << "the floor is not cleared: the newcomer stands in the goblin's place";
    // The replacement takes index 0, ahead of the SWORD_2 that stood behind the goblin, so the
    // fight order is kept.
    EXPECT_EQ(floor[0]["type"], "SWORD_1");
    EXPECT_EQ(floor[0]["strength"], 30);
    EXPECT_EQ(floor[1]["type"], "SWORD_2");
}

TEST_F(PlainEnemiesTest, GoblinWithoutUsableDataDiesAsAPlainEnemy) {
    // Has to exist before Simulate runs, since the message is logged during the run.
    engine::Log::Capture capture;
    json r = Simulate(Level(1, 4, {",,SWORD_1,1", "MC,100,GOBLIN_1[NOPE+x],20"}), 1, "e0");
    EXPECT_EQ(r["hero"]["strength"], 120);
    // The tower had two floors; only the upper one, with the SWORD_1, is left.
    EXPECT_EQ(r["enemyTowers"][0]["floors"].size(), 1u) << "the goblin's floor is cleared and removed";
    EXPECT_TRUE(capture.Contains("names no replacement"));
}

TEST_F(PlainEnemiesTest, WerewolfRisesOnceAtTenTimesItsWorth) {
    json r = Simulate(Level(1, 4, {",,SWORD_1,1", "MC,50,WERE_WOLF_1,20"}), 1, "e0,w2");
    EXPECT_EQ(r["hero"]["strength"], 70) << "the fall is worth the first 20";
    const json& wolf = Occupant(r, 0);
    EXPECT_EQ(wolf["type"], "WERE_WOLF_1");
    // 20 * 10 = 200. The risen wolf is left standing on its floor against a hero of 70.
    EXPECT_EQ(wolf["strength"], 200);
    EXPECT_EQ(wolf["alive"], true);
    // The risen form stands up in its idle: the pose its fall ended in would leave its badge
    // over an empty floor.
    auto* risen = engine::Scene::Current().FindComponent<WereWolf>();
    ASSERT_NE(risen, nullptr);
    ASSERT_NE(risen->skeletonAnimator.Get(), nullptr);
    EXPECT_EQ(risen->skeletonAnimator.Get()->CurrentAnimation(), risen->idle2Anim);
}

TEST_F(PlainEnemiesTest, RestartPressedTwiceRestartsOnce) {
    // The level data is replaced before the scene is built, and the sent events are cleared in
    // between, so the counts below start from this scene's first level.
    ASSERT_TRUE(LevelController::ReplaceLevelDatas(Level(1, 4, {"MC,100,SWORD_1,100"})));
    engine::Engine& eng = engine::Engine::Get();
    eng.Reset();
    AnalyticsLog::ClearSentEvents();
    BuildBattleScene();
    ASSERT_TRUE(eng.RunUntil([] { return GameController::Instance() && GameController::Instance()->HasLevel(); }, 10.f));
    auto starts = [] {
        int n = 0;
        for (auto& e : AnalyticsLog::SentEvents()) n += e.name == "level_start";
        return n;
    };
    // One start is sent to two services, so every start adds two events.
    EXPECT_EQ(starts(), 2);
    GameController::Instance()->Screens().HUDRestart();
    // No time passes between the two calls, so this one arrives while the first restart is still
    // under way. It must be ignored: two restarts would give 2 + 4 = 6 events instead of 4.
    GameController::Instance()->Level().Restart();
    eng.RunFor(3.f);
    EXPECT_EQ(starts(), 4) << "one restart: one more level_start per service";
    EXPECT_TRUE(GameController::Instance()->HasLevel());
    EXPECT_FALSE(GameController::Instance()->IsRestarting());
    // The earlier restart has finished, so this one counts and adds two more events.
    GameController::Instance()->Level().Restart();
    eng.RunFor(3.f);
    EXPECT_EQ(starts(), 6) << "once rebuilt, restart works again";
}

TEST_F(PlainEnemiesTest, PausingTheAppStopsTimeAndResumingRestoresFullSpeed) {
    ASSERT_TRUE(LevelController::ReplaceLevelDatas(Level(1, 4, {"MC,100,SWORD_1,100"})));
    engine::Engine& eng = engine::Engine::Get();
    eng.Reset();
    BuildBattleScene();
    ASSERT_TRUE(eng.RunUntil([] { return GameController::Instance() && GameController::Instance()->HasLevel(); }, 10.f));
    // A scale other than 0 and 1 is needed here: restoring the value from before the pause would
    // give 0.05 and fail the last check.
    engine::Time::timeScale = 0.05f;  // the slow motion of a death
    eng.SetApplicationPaused(true);
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    eng.SetApplicationPaused(false);
    EXPECT_EQ(engine::Time::timeScale, 1.f) << "whatever it was before";
}

TEST_F(PlainEnemiesTest, TheParameterlessEnterEventIsSentOncePerInstall) {
    namespace fs = std::filesystem;
    // The process id keeps runs in parallel from sharing a directory.
    fs::path dir = fs::temp_directory_path() / ("ss-restart-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id could already hold the sent mark,
    // and the first run would then count 0.
    fs::remove_all(dir);
    const std::string sheet = Level(1, 4, {"MC,100,SWORD_1,100"});
    json first = Simulate(sheet, 1, "", dir.string());
    EXPECT_EQ(Count(first, "level_1_enter"), 2) << "platform and product, first time";
    // Passing the same directory again is what makes this the same install; the level itself is
    // unchanged.
    json again = Simulate(sheet, 1, "", dir.string());
    // The repeated event still goes out to both services, so the 0 below comes from the stored
    // mark and not from silent analytics.
    EXPECT_EQ(Count(again, "level_start"), 2);
    EXPECT_EQ(Count(again, "level_1_enter"), 0) << "stored under its name after the first send";
    fs::remove_all(dir);
}

}  // namespace

namespace {
TEST(StrengthArithmetic, SumsStopAtTheLimitsInsteadOfWrapping) {
    struct Case {
        int a;
        long long b;
        int expected;
    };
    // The second sum is 4294967293, beyond the int range, so it stops at 2147483647. The lowest
    // int is written as -2147483647 - 1 because 2147483648 is not an int literal.
    const Case cases[] = {
        {100, 40, 140},
        {2147483647, 2147483646, 2147483647},
        {-2147483647 - 1, -5, -2147483647 - 1},
        {10, -30, -20},
    };
    for (const auto& c : cases) EXPECT_EQ(AddClamped(c.a, c.b), c.expected) << c.a << " + " << c.b;
}
}  // namespace

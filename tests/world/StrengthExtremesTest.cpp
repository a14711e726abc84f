// Sheets may hold any 32-bit strength: every kind fights at the extremes without a signed
// overflow (UBSan stops the run on one) and every turn still ends.
#include <climits>

#include "engine/Tween.h"
#include "world/KindsFixture.h"

namespace {

class StrengthExtremesTest : public KindsTest {};

TEST_F(StrengthExtremesTest, EveryKindFightsAtThe32BitLimits) {
    struct Pair {
        int hero, occupant;
    };
    const Pair pairs[] = {
        {INT_MAX, INT_MIN},
        {INT_MIN, INT_MAX},
        {INT_MAX, INT_MAX},
        {INT_MAX - 1, INT_MIN + 1},
    };
    int turns = 0;
    for (size_t k = 1; k < kEntityTypeCount; ++k) {
        const auto kind = static_cast<EntityType>(k);
        for (const Pair& p : pairs) {
            SCOPED_TRACE(std::string(ToString(kind)) + " " + std::to_string(p.hero) + " vs " +
                         std::to_string(p.occupant));
            // The kind with a neighbour at the extreme too (buffs, bites, bones, absorption), and a
            // floor above for what reacts from afar.
            Build(p.hero, {{{kind, p.occupant}, {EntityType::SWORD_1, p.occupant}},
                           {{EntityType::PRIEST_1, p.occupant}, {EntityType::NINE_TAIL, p.occupant}},
                           {{EntityType::LICH_KING, p.occupant}, {EntityType::VAMPIRE_1, p.occupant}}});
            for (int tap = 0; tap < 2; ++tap) {
                Floor* floor = EnemyFloor(0);
                if (!floor || !Hero() || !Hero()->IsAlive) break;
                int before = game->AcceptedTaps();
                game->OnTouchFloor(floor);
                if (game->AcceptedTaps() == before) break;
                ++turns;
                // A turn ends with the next tap accepted, or with the hero's death (the loss).
                EXPECT_TRUE(engine::Engine::Get().RunUntil(
                    [this] { return !game->IsFighting() || !Hero() || !Hero()->IsAlive; }, 30.f))
                    << "the turn never ended";
            }
            RunFor(1.5f);  // late bites, poison, hatching
            engine::Tween::KillAll(false);
            game->Level().RemoveAllOldLevel();
            game->SetIsFighting(false, 0.f);
            game->Outcome().Reset();
            RunFrames(LevelLife::kRebuildFrames);
        }
    }
    EXPECT_GE(turns, int(kEntityTypeCount)) << "the taps were played";
}

}  // namespace

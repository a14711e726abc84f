#include "tools/ModelGeometry.h"

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/audio/Audio.h"
#include "level/LevelController.h"

namespace {

// One of every kind whose place or timing the model reads: an archer alone on the first floor,
// a two-headed dragon above it and a vampire at the top.
constexpr const char* kProbeSheet =
    "Level1,,,,\n,,,,End\nHero,Power,Tower1,Power,\n,,VAMPIRE_1,10,\n,,DUAL_DRAGON_1,10,\nMC,100,ARCHER,10,\nEnd,,,,\n";

// Builds the probe level headless, hands its controller to `read`, and resets the engine.
template <class Read>
void WithProbeLevel(Read read) {
    engine::Log::Capture quiet;  // the probe level's own log lines are nobody's concern
    const bool synthesis = engine::Audio::SynthesisEnabled();
    engine::Audio::SetSynthesisEnabled(false);
    auto& store = engine::PreferenceStore::Get();
    store.CloseToMemory();
    auto& eng = engine::Engine::Get();
    eng.Reset();
    if (LevelController::ReplaceLevelDatas(kProbeSheet, nullptr, nullptr)) {
        BattleSceneOptions options;
        options.startLevel = 1;
        BuildBattleScene(options);
        eng.RunUntil([] {
            auto* gc = GameController::Instance();
            return gc && gc->HasLevel();
        }, 10.f);
        eng.RunFrames(3);  // the hero wears his skin from his first frame
        if (GameController* gc = GameController::Instance()) read(*gc);
    }
    eng.Reset();
    store.CloseToMemory();
    engine::Audio::SetSynthesisEnabled(synthesis);
}

}  // namespace

solver::Timings MeasureGameTimings() {
    solver::Timings t;
    WithProbeLevel([&](GameController& gc) { t = ReadModelTimings(gc, t); });
    return t;
}

solver::Geometry MeasureGameGeometry() {
    solver::Geometry g;
    WithProbeLevel([&](GameController& gc) { g = ReadModelGeometry(gc, g); });
    return g;
}

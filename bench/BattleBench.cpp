// Costs of the battle: the logic of a heavy level (8 enemy towers × 12 floors × 3 occupants,
// blood droplets and floating texts alive), drawing a typical level in software, and `simulate`
// playing the recorded winning orders.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleScene.h"
#include "battle/BattleScreens.h"
#include "battle/GameController.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "level/LevelController.h"
#include "meta/PopupEnemyInfo.h"
#include "presentation/BloodEffectController.h"
#include "presentation/MinusStrengthText.h"
#include "tools/SimulateTool.h"
#include "world/Player.h"

namespace {

// Two builders write a level sheet as text, BuildLevel turns either one into a running scene, and
// each benchmark then times a single engine call on it: Step for the heavy level,
// SceneRenderer::Render for the typical one. They share the engine singleton, so each benchmark
// builds its level before the timed loop and resets the engine after it.
std::string HeavySheet() {
    const int towers = 8, floors = 12;
    int width = 2 + 2 * towers;
    std::string s = "Level1" + std::string(size_t(width), ',') + "\n";
    for (int i = 0; i < width; ++i) s += "c" + std::to_string(i) + ",";
    s += "End\n" + std::string(size_t(width), ',') + "\n";
    for (int row = 0; row < floors; ++row) {
        // The last row alone holds the player, in the first two cells; the other rows leave both
        // empty. Eight towers of two cells each bring a row to 2 + 2 * 8 = 18 cells, which is
        // width.
        s += row == floors - 1 ? "MC,100" : ",";
        if (row != floors - 1) s += "";
        for (int t = 0; t < towers; ++t) s += ",SWORD_1/ARCHER/ENEMY_SHIELD_1,10/20/30";
        s += "\n";
    }
    s += "End" + std::string(size_t(width), ',') + "\n";
    return s;
}

std::string TypicalSheet() {
    // The first tower has four floors and the second three, so the top row leaves the last two
    // cells empty. Slashes pair up by position: ARCHER goes with 60, SWORD_1 with 30.
    return "Level1,,,,,,\nc0,c1,c2,c3,c4,c5,End\n,,,,,,\n,,SWORD_2,150,,\n,,ARCHER/SWORD_1,60/30,ENEMY_SHIELD_1,80\n"
           "BONUS_ARMOR_1,20,SWORD_1,40,WIZARD,20\nMC,100,SWORD_1,10,DUAL_SWORD_1,30\nEnd,,,,,,\n";
}

void BuildLevel(const std::string& sheet) {
    engine::PreferenceStore::Get().CloseToMemory();
    engine::Engine::Get().Reset();
    LevelController::ReplaceLevelDatas(sheet);
    BuildBattleScene();
    // The predicate tests the instance before asking it for a level, because the controller may
    // not exist yet while the scene starts.
    engine::Engine::Get().RunUntil([] { return GameController::Instance() && GameController::Instance()->HasLevel(); }, 10.f);
    engine::Engine::Get().RunFor(2.5f);
}

}  // namespace

static void BM_HeavyLevelFrameUpdate(benchmark::State& state) {
    BuildLevel(HeavySheet());
    auto* hero = GameController::Instance()->Hero();
    for (int i = 0; i < 10; ++i) {
        if (auto* blood = BloodEffectController::Instance())
            blood->SpawnBlood(300, {2.5f, 1.f, 0.f}, engine::Ref<engine::Node>(hero ? hero->GetNode() : nullptr));
        MinusStrengthText::Spawn(25, {2.5f, 1.f, 0.f}, false);
    }
    for (auto _ : state) engine::Engine::Get().Step(engine::Engine::kHeadlessDelta);
    engine::Engine::Get().Reset();
}
BENCHMARK(BM_HeavyLevelFrameUpdate)->Unit(benchmark::kMicrosecond);

// On the renderer's default fill threads, or on one (`threads` 1); `scale` frame pixels per
// logical pixel (2: a 1080×1920 window).
static void TypicalLevelSoftwareRender(benchmark::State& state, int threads, float scale = 1.f) {
    BuildLevel(TypicalSheet());
    auto renderer = engine::Renderer::Software(engine::Renderer::kLogicalWidth, engine::Renderer::kLogicalHeight, scale);
    if (threads > 0) renderer->SetFillThreads(threads);
    for (auto _ : state) engine::SceneRenderer::Render(*renderer);
    state.counters["fill_threads"] = renderer->FillThreads();
    engine::Engine::Get().Reset();
}
static void BM_TypicalLevelSoftwareRender(benchmark::State& state) { TypicalLevelSoftwareRender(state, 0); }
BENCHMARK(BM_TypicalLevelSoftwareRender)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_TypicalLevelSoftwareRenderOneThread(benchmark::State& state) { TypicalLevelSoftwareRender(state, 1); }
BENCHMARK(BM_TypicalLevelSoftwareRenderOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// The typical level as it plays, its codex page (opened on a first visit) put away as the
// player does, or still open over it: each iteration is the next frame (the scene steps 1/60 s
// outside the timing, so characters breathe, motes drift, the codex preview moves) drawn the
// way the software window draws it, keeping what did not change since the frame before. The
// counters say how much of each frame was drawn. The rows above draw one still frame (the
// codex page open) again and again in full: the cost of a whole redraw (a window's first
// frame, an expose, a camera move).
static void TypicalLevelSoftwareFrames(benchmark::State& state, int threads, bool codexOpen) {
    BuildLevel(TypicalSheet());
    PopupEnemyInfo* codex = GameController::Instance()->Screens().popupEnemyInfo.Get();
    if (codex && codex->IsShown() != codexOpen) codexOpen ? codex->CheckToShowNewEnemyInfo() : codex->Close();
    engine::Engine::Get().RunFor(1.5f);  // opened or closed, and settled
    auto renderer = engine::Renderer::Software();
    renderer->SetFillThreads(threads);
    renderer->SetRedrawInPart(true);
    auto& engine = engine::Engine::Get();
    engine::SceneRenderer::Render(*renderer);  // the first frame is drawn whole
    const uint64_t pixels0 = renderer->DrawnPixels(), part0 = renderer->PartFrames(), same0 = renderer->UnchangedFrames();
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.Step(engine::Engine::kHeadlessDelta);
        state.ResumeTiming();
        engine::SceneRenderer::Render(*renderer);
        ++frames;
    }
    const double framePixels = double(renderer->FrameWidth()) * double(renderer->FrameHeight());
    state.counters["pixels_drawn_share"] = frames ? double(renderer->DrawnPixels() - pixels0) / (double(frames) * framePixels) : 0;
    state.counters["frames_in_part"] = double(renderer->PartFrames() - part0);
    state.counters["frames_unchanged"] = double(renderer->UnchangedFrames() - same0);
    state.counters["fill_threads"] = renderer->FillThreads();
    state.counters["codex_shown"] = codex && codex->IsShown();
    engine.Reset();
}
static void BM_TypicalLevelPlayingSoftwareFrameOneThread(benchmark::State& state) { TypicalLevelSoftwareFrames(state, 1, false); }
BENCHMARK(BM_TypicalLevelPlayingSoftwareFrameOneThread)->Unit(benchmark::kMillisecond);
static void BM_TypicalLevelCodexPlayingSoftwareFrameOneThread(benchmark::State& state) {
    TypicalLevelSoftwareFrames(state, 1, true);
}
BENCHMARK(BM_TypicalLevelCodexPlayingSoftwareFrameOneThread)->Unit(benchmark::kMillisecond);

// The typical level with its codex page open over it (a panel, the enemy's preview and two
// blocks of text): the screen a first visit of a level shows.
static void BM_TypicalLevelCodexSoftwareRenderOneThread(benchmark::State& state) {
    BuildLevel(TypicalSheet());
    PopupEnemyInfo* codex = GameController::Instance()->Screens().popupEnemyInfo.Get();
    if (codex && !codex->IsShown()) codex->CheckToShowNewEnemyInfo();
    engine::Engine::Get().RunFor(1.5f);  // opened and settled
    auto renderer = engine::Renderer::Software();
    renderer->SetFillThreads(1);
    for (auto _ : state) engine::SceneRenderer::Render(*renderer);
    if (const char* shot = std::getenv("SPIRESIEGE_BENCH_SHOT")) renderer->SavePNG(std::string(shot) + ".codex.png");
    state.counters["codex_shown"] = codex && codex->IsShown();
    engine::Engine::Get().Reset();
}
BENCHMARK(BM_TypicalLevelCodexSoftwareRenderOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_TypicalLevelSoftwareRenderDoubleScale(benchmark::State& state) { TypicalLevelSoftwareRender(state, 0, 2.f); }
BENCHMARK(BM_TypicalLevelSoftwareRenderDoubleScale)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building a tall tower: one enemy tower of N floors, from the sheet to the built level. The
// cost grows with N (each floor is built once and rises into place once), not with N squared.
static void BM_BuildTallTower(benchmark::State& state) {
    const int floors = int(state.range(0));
    std::string s = "Level1,,,,\nc0,c1,c2,c3,End\n,,,,\n";
    for (int row = 0; row < floors; ++row) s += (row == floors - 1 ? "MC,100" : ",") + std::string(",SWORD_1,10,\n");
    s += "End,,,,\n";
    for (auto _ : state) BuildLevel(s);
    engine::Engine::Get().Reset();
    state.SetComplexityN(floors);
}
BENCHMARK(BM_BuildTallTower)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();


// `simulate` itself, without the process around it: the recorded winning orders of the first 60
// shipped levels, played one after another in this process as the tool plays each (a fresh
// engine and store for every level, the level built, every tap played to its end). The counter
// is simulated seconds per second of processor time.
static void BM_SimulateRecordedWinsInOneProcess(benchmark::State& state) {
    const std::filesystem::path levels = engine::AssetPath("levels");
    std::ifstream file(levels / "solutions.json");
    const nlohmann::json recorded = nlohmann::json::parse(file, nullptr, false);
    if (recorded.is_discarded() || !recorded.contains("levels")) {
        state.SkipWithError("no levels/solutions.json");
        return;
    }
    std::vector<std::pair<int, std::string>> orders;
    for (const auto& e : recorded["levels"]) {
        if (orders.size() == 60) break;
        orders.emplace_back(e.at("level").get<int>(), e.at("solution").get<std::string>());
    }
    double simulated = 0;
    for (auto _ : state) {
        for (const auto& [level, taps] : orders) {
            SimulateOptions o;
            o.sheet = (levels / "ExcelLevelDesign.csv").string();
            o.level = level;
            o.taps = taps;
            o.seed = 1;
            std::ostringstream out, err;
            if (RunSimulate(o, out, err) != 0) {
                state.SkipWithError(("level " + std::to_string(level) + ": " + err.str()).c_str());
                return;
            }
            engine::Engine::Get().Reset();
            engine::PreferenceStore::Get().CloseToMemory();
            simulated += nlohmann::json::parse(out.str()).at("simSeconds").get<double>();
        }
    }
    state.counters["simulated_per_second"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["levels"] = double(orders.size());
}
BENCHMARK(BM_SimulateRecordedWinsInOneProcess)->Unit(benchmark::kMillisecond);

// The level model's speed: one turn of the model against one turn of the real headless game
// (the same taps on the same level), and proving the whole shipped sheet on two threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Assets.h"
#include "level/EditUtils.h"
#include "solver/LevelSolver.h"
#include "tools/ModelGeometry.h"
#include "tools/SimulateTool.h"

namespace {

const std::string kSheet = engine::AssetPath("levels/ExcelLevelDesign.csv").string();

const std::vector<LevelData>& Shipped() {
    static const std::vector<LevelData> levels = [] {
        std::ifstream file(kSheet, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        auto parsed = EditUtils::CreateLevelDatas(text.str(), nullptr, nullptr);
        return parsed ? *parsed : std::vector<LevelData>{};
    }();
    return levels;
}

// A winning order of a late level, played turn after turn on the model.
void BM_ModelTurn(benchmark::State& state) {
    solver::BattleModel::SetGeometry(MeasureGameGeometry());
    solver::BattleModel::SetTimings(MeasureGameTimings());
    const LevelData& level = Shipped()[size_t(state.range(0)) - 1];
    const solver::LevelReport report = solver::LevelSolver::Solve(level, int(state.range(0)), {});
    int64_t turns = 0;
    for (auto _ : state) {
        solver::State s = solver::BattleModel::Build(level);
        for (const solver::Tap& tap : report.solution) benchmark::DoNotOptimize(solver::BattleModel::Play(s, tap));
        turns += int64_t(report.solution.size());
    }
    state.counters["turns/s"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelTurn)->Arg(40)->Arg(48)->Unit(benchmark::kMicrosecond);

// The same order through simulate: the real scene, every animation, headless.
void BM_GameTurn(benchmark::State& state) {
    solver::BattleModel::SetGeometry(MeasureGameGeometry());
    solver::BattleModel::SetTimings(MeasureGameTimings());
    const LevelData& level = Shipped()[size_t(state.range(0)) - 1];
    const solver::LevelReport report = solver::LevelSolver::Solve(level, int(state.range(0)), {});
    SimulateOptions options;
    options.sheet = kSheet;
    options.level = int(state.range(0));
    options.taps = report.SolutionTokens();
    int64_t turns = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        RunSimulate(options, out, err);
        turns += int64_t(report.solution.size());
    }
    state.counters["turns/s"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameTurn)->Arg(40)->Arg(48)->Unit(benchmark::kMillisecond);

// `levels solve` of the whole shipped sheet on two cores.
void BM_SolveShippedSheet(benchmark::State& state) {
    solver::BattleModel::SetGeometry(MeasureGameGeometry());
    solver::BattleModel::SetTimings(MeasureGameTimings());
    std::vector<int> numbers;
    for (size_t i = 0; i < Shipped().size(); ++i) numbers.push_back(int(i) + 1);
    solver::SolveOptions options;
    options.threads = int(state.range(0));
    int64_t states = 0;
    for (auto _ : state) {
        auto reports = solver::LevelSolver::Solve(Shipped(), numbers, options);
        for (const auto& r : reports) states += r.states;
    }
    state.counters["states/s"] = benchmark::Counter(double(states), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveShippedSheet)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

// The sensible player's games of `levels solve` on its own, as the tool runs it: each shipped
// level's greedy game and sensible win rate (exact within the state limit, else sampled games),
// with the tool's seeds and captives, one level after another on this thread. The rest of
// `levels solve` is the proof searches.
void BM_SensibleGamesShippedSheet(benchmark::State& state) {
    solver::BattleModel::SetGeometry(MeasureGameGeometry());
    solver::BattleModel::SetTimings(MeasureGameTimings());
    const std::vector<int> captives = CaptiveLevels();
    const solver::SolveOptions options;
    double sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < Shipped().size(); ++i) {
            const bool captive = std::find(captives.begin(), captives.end(), int(i) + 1) != captives.end();
            benchmark::DoNotOptimize(solver::LevelSolver::GreedyWins(Shipped()[i], captive));
            sum += solver::LevelSolver::SensibleWinRate(Shipped()[i], captive, options.stateLimit, options.samples,
                                                        options.seed + 7919 * i)
                       .value;
        }
    }
    state.counters["levels"] = double(Shipped().size());
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SensibleGamesShippedSheet)->Unit(benchmark::kSecond);

}  // namespace

// Frame costs of the engine core: an empty frame, many live tweens and routines, and an
// atomic preference write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/PreferenceStore.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

using namespace engine;

// Each benchmark prepares its load outside the timed loop, so the loop holds one repeated call: a
// headless Step or a single SetInt. The two frame benchmarks work on the shared engine and reset
// it first; the preference one opens the shared store on a directory of its own and detaches it
// afterwards.
static void BM_EmptyHeadlessFrame(benchmark::State& state) {
    Engine::Get().Reset();
    for (auto _ : state) Engine::Get().Step(Engine::kHeadlessDelta);
}
BENCHMARK(BM_EmptyHeadlessFrame);

namespace {
struct Owner : Component {};
// Never returns: it alternates a timed wait with a one-frame wait, so both kinds of wait stay in
// use for as long as the routine lives.
Routine Ticker() {
    for (;;) {
        co_await Seconds(0.25f);
        co_await NextFrame();
    }
}
}  // namespace

static void BM_TenThousandTweensAndAThousandRoutines(benchmark::State& state) {
    Engine::Get().Reset();
    Node* root = Node::Create("root");
    for (int i = 0; i < 10000; ++i) {
        Node* n = Node::Create("n", root);
        // Targets and durations vary with the index so the tweens do not run in step: i = 12 moves
        // to x = 5 over 1 + 2 = 3.
        Tween::LocalMove(n, {float(i % 7), 3, 0}, 1.f + float(i % 5)).SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 1000; ++i) Node::Create("r", root)->AddComponent<Owner>()->StartRoutine(Ticker());
    for (auto _ : state) Engine::Get().Step(Engine::kHeadlessDelta);
    Engine::Get().Reset();
}
BENCHMARK(BM_TenThousandTweensAndAThousandRoutines)->Unit(benchmark::kMicrosecond);

static void BM_PreferenceWriteWithThousandKeys(benchmark::State& state) {
    // The process id keeps two runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("ss-bench-prefs-" + std::to_string(::getpid()));
    auto& store = PreferenceStore::Get();
    store.Open(dir);
    for (int i = 0; i < 1000; ++i) store.SetString("key" + std::to_string(i), "value-" + std::to_string(i));
    int v = 0;
    // The value changes on each pass, so no write repeats the stored one.
    for (auto _ : state) store.SetInt("level", ++v);
    // The store leaves the directory before it is deleted.
    store.CloseToMemory();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceWriteWithThousandKeys)->Unit(benchmark::kMicrosecond);

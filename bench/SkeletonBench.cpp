// Frame update of 300 animated kit characters: advance, pose and world transforms.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/skeleton/SkeletonInstance.h"
#include "presentation/art/CharacterKit.h"

// Builds the whole crowd before timing, cycling through the kit's kinds and five animations, then
// advances and poses each instance by a sixtieth of a second per iteration. A rig that fails to
// load ends the benchmark with an error.
static void BM_Update300Characters(benchmark::State& state) {
    std::vector<std::unique_ptr<engine::SkeletonInstance>> crowd;
    auto names = CharacterKit::KindNames();
    const char* anims[] = {"Idle", "Attack", "Jump_2", "Die", "PowerUp"};
    for (int i = 0; i < 300; ++i) {
        auto data = CharacterKit::BuildFor(names[size_t(i) % names.size()]);
        if (!data) {
            state.SkipWithError("kit rig failed to load");
            return;
        }
        auto inst = std::make_unique<engine::SkeletonInstance>(data);
        // Falls back to Idle when the rig refuses the chosen animation.
        if (!inst->GetState()->SetAnimation(anims[i % 5], true)) inst->GetState()->SetAnimation("Idle", true);
        // Start offsets run from 0 to 0.013 * 299 = 3.887, so characters sharing an animation are
        // at different points.
        inst->Advance(0.013f * float(i));  // spread the phases
        crowd.push_back(std::move(inst));
    }
    for (auto _ : state) {
        for (auto& c : crowd) {
            c->Advance(1.f / 60.f);
            c->Pose();
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Update300Characters)->Unit(benchmark::kMicrosecond);

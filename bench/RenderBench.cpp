// Software drawing cost of a busy battle screen: 300 characters of 30 shapes each plus 300
// strength labels at 540×960, tessellation and rasterisation both; and the 300 labels alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchCharacter.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SoftwareRaster.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"

using namespace engine;

namespace {

void BuildScene(bool characters = true) {
    Engine::Get().Reset();
    Node* cam = Node::Create("Camera");
    cam->AddComponent<Camera>();
    const auto shapes = CharacterShapes();
    for (int i = 0; i < 300; ++i) {
        Node* n = Node::Create("Character");
        n->SetPosition({-2.8f + float(i % 15) * 0.4f, -5.f + float(i / 15) * 0.5f, 0});
        if (characters) n->AddComponent<SpriteRenderer>(shapes)->sortingLayer = SortingLayer::Entity;
        Node* label = Node::Create("Strength", n);
        label->SetLocalPosition({0, 0.9f, 0});
        label->AddComponent<TextLabel>(std::to_string(10 + i))->fontSize = 0.3f;
    }
}

// On the renderer's default fill threads (RowBands::DefaultThreads(): up to 4, reported as
// "fill_threads"), or on one. Wall time, as the fill is shared. Still characters are drawn from
// their cached pictures after the first frames; `moving` shifts every one each frame, so each
// frame tessellates and fills all of them. SPIRESIEGE_BENCH_SHOT=x.png saves the last frame
// (and the first, drawn from the shapes, as x.png.first.png). `scale` fills the frame at that
// many pixels per logical pixel (2: a 1080×1920 window).
void SoftwareFrame(benchmark::State& state, int threads, bool moving, float scale = 1.f) {
    BuildScene();
    auto renderer = Renderer::Software(Renderer::kLogicalWidth, Renderer::kLogicalHeight, scale);
    if (threads > 0) renderer->SetFillThreads(threads);
    SceneRenderer::Render(*renderer);  // warm the text cache
    const char* shot = std::getenv("SPIRESIEGE_BENCH_SHOT");
    if (shot) renderer->SavePNG(std::string(shot) + ".first.png");  // drawn from the shapes
    std::vector<Node*> characters;
    for (SpriteRenderer* r : Scene::Current().FindComponents<SpriteRenderer>()) characters.push_back(r->GetNode());
    float step = 0.01f;
    for (auto _ : state) {
        if (moving) {
            for (Node* n : characters) n->SetLocalPosition(n->LocalPosition() + Vec3{step, 0, 0});
            step = -step;
        }
        SceneRenderer::Render(*renderer);
    }
    if (shot) renderer->SavePNG(shot);
    state.counters["fill_threads"] = renderer->FillThreads();
    Engine::Get().Reset();
}

}  // namespace

static void BM_SoftwareFrame300Characters(benchmark::State& state) { SoftwareFrame(state, 0, false); }
BENCHMARK(BM_SoftwareFrame300Characters)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SoftwareFrame300CharactersOneThread(benchmark::State& state) { SoftwareFrame(state, 1, false); }
BENCHMARK(BM_SoftwareFrame300CharactersOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SoftwareFrame300CharactersMoving(benchmark::State& state) { SoftwareFrame(state, 0, true); }
BENCHMARK(BM_SoftwareFrame300CharactersMoving)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SoftwareFrame300CharactersMovingOneThread(benchmark::State& state) { SoftwareFrame(state, 1, true); }
BENCHMARK(BM_SoftwareFrame300CharactersMovingOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SoftwareFrame300CharactersDoubleScale(benchmark::State& state) { SoftwareFrame(state, 0, false, 2.f); }
BENCHMARK(BM_SoftwareFrame300CharactersDoubleScale)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SoftwareFrame300CharactersMovingDoubleScale(benchmark::State& state) { SoftwareFrame(state, 0, true, 2.f); }
BENCHMARK(BM_SoftwareFrame300CharactersMovingDoubleScale)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Tessellate300Characters(benchmark::State& state) {
    const auto shapes = CharacterShapes();
    DrawList list;
    for (auto _ : state) {
        list.Clear();
        for (int i = 0; i < 300; ++i) {
            Affine2 m{88, 0, 0, -88, 20.f + float(i % 15) * 35, 900.f - float(i / 15) * 44};
            for (const Shape& s : shapes) AddShape(list, s, m);
        }
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    state.counters["triangles"] = double(list.Indices().size() / 3);
}
BENCHMARK(BM_Tessellate300Characters)->Unit(benchmark::kMillisecond);

// The 300 strength labels without their characters: what drawing text costs a frame.
static void SoftwareFrame300Labels(benchmark::State& state, int threads) {
    BuildScene(false);
    auto renderer = Renderer::Software();
    if (threads > 0) renderer->SetFillThreads(threads);
    SceneRenderer::Render(*renderer);  // warm the text cache
    for (auto _ : state) SceneRenderer::Render(*renderer);
    if (const char* shot = std::getenv("SPIRESIEGE_BENCH_SHOT")) renderer->SavePNG(std::string(shot) + ".labels.png");
    state.counters["fill_threads"] = renderer->FillThreads();
    state.counters["text_lines"] = double(renderer->TextCacheSize());
    state.counters["text_kb"] = double(renderer->TextCacheBytes()) / 1024.0;
    Engine::Get().Reset();
}
static void BM_SoftwareFrame300Labels(benchmark::State& state) { SoftwareFrame300Labels(state, 0); }
BENCHMARK(BM_SoftwareFrame300Labels)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_SoftwareFrame300LabelsOneThread(benchmark::State& state) { SoftwareFrame300Labels(state, 1); }
BENCHMARK(BM_SoftwareFrame300LabelsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compositing alone: the 300 characters' cached pictures laid over a cleared 540×960 frame,
// as the posed frame composites them (no scene walk, no labels), beside Cairo painting its
// pictures in BM_CairoFrame300Characters.
static void BM_Composite300Pictures(benchmark::State& state) {
    const auto shapes = CharacterShapes();
    const int w = Renderer::kLogicalWidth, h = Renderer::kLogicalHeight;
    const float ppu = float(h) / (2 * Camera::kDefaultSize);
    DrawList list;
    std::vector<DrawList> characters(300);
    for (int i = 0; i < 300; ++i) {
        const float x = -2.8f + float(i % 15) * 0.4f, y = -5.f + float(i / 15) * 0.5f;
        const Affine2 m{ppu, 0, 0, -ppu, float(w) / 2 + x * ppu, float(h) / 2 - y * ppu};
        for (const Shape& s : shapes) AddShape(characters[size_t(i)], s, m);
        list.AppendPicture(characters[size_t(i)], std::make_shared<DrawList::CachedPicture>(), 1);
    }
    std::vector<uint32_t> frame(size_t(w) * size_t(h));
    const raster::Target target{frame.data(), w, w, h};
    for (size_t i = 0; i < list.Pictures().size(); ++i) raster::DrawPicture(target, list, i);
    for (auto _ : state) {
        std::fill(frame.begin(), frame.end(), 0xFF1B1630u);
        raster::FillList(target, list, 0, list.Indices().size());
        benchmark::DoNotOptimize(frame.data());
    }
    size_t shown = 0;
    for (const auto& p : list.Pictures()) shown += p.picture->pixels.size();
    state.counters["pictures"] = double(list.Pictures().size());
    state.counters["pixels_shown"] = double(shown);
}
BENCHMARK(BM_Composite300Pictures)->Unit(benchmark::kMillisecond);

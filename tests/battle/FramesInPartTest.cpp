// A battle as it plays, drawn frame after frame by a renderer that keeps its frames as the
// software window does (only around what changed, most of it copied from the layer kept under
// the topmost change) and by one that draws every frame whole: the same pixels every frame,
// through the intro's camera, the codex page's animated preview, its closing and the idle
// characters.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "battle/BattleScene.h"
#include "battle/BattleScreens.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "level/LevelController.h"
#include "meta/PopupEnemyInfo.h"
#include "support/SimHarness.h"

namespace {

int DifferingPixels(engine::Renderer& a, engine::Renderer& b) {
    SDL_Surface* x = a.ReadPixels();
    SDL_Surface* y = b.ReadPixels();
    int differ = x && y ? 0 : -1;
    for (int row = 0; differ >= 0 && row < x->h; ++row)
        for (int col = 0; col < x->w; ++col)
            differ += static_cast<uint32_t*>(x->pixels)[row * (x->pitch / 4) + col] !=
                      static_cast<uint32_t*>(y->pixels)[row * (y->pitch / 4) + col];
    SDL_FreeSurface(x);
    SDL_FreeSurface(y);
    return differ;
}

TEST(FramesInPart, ABattleAsItPlaysIsDrawnAsWholeFramesAre) {
    engine::PreferenceStore::Get().CloseToMemory();
    engine::Engine& eng = engine::Engine::Get();
    eng.Reset();
    ASSERT_TRUE(LevelController::ReplaceLevelDatas(
        Level(1, 6, {",,SWORD_2,150,,", ",,ARCHER/SWORD_1,60/30,ENEMY_SHIELD_1,80", "BONUS_ARMOR_1,20,SWORD_1,40,WIZARD,20",
                     "MC,100,SWORD_1,10,DUAL_SWORD_1,30"})));
    BuildBattleScene();
    ASSERT_TRUE(eng.RunUntil([] { return GameController::Instance() && GameController::Instance()->HasLevel(); }, 10.f));
    auto kept = engine::Renderer::Software();
    auto whole = engine::Renderer::Software();
    ASSERT_TRUE(kept && whole);
    kept->SetRedrawInPart(true);
    kept->SetFillThreads(2);
    whole->SetFillThreads(1);
    engine::DrawList list;
    auto frames = [&](int count, const char* what) {
        for (int f = 0; f < count; ++f) {
            eng.Step(engine::Engine::kHeadlessDelta);
            // One list, both renderers: building it twice would not give the same list.
            kept->Clear(engine::SceneRenderer::ClearColor());
            whole->Clear(engine::SceneRenderer::ClearColor());
            engine::SceneRenderer::Build(*kept, list);
            kept->Draw(list);
            whole->Draw(list);
            ASSERT_EQ(DifferingPixels(*kept, *whole), 0) << what << ", frame " << f;
        }
    };
    frames(3, "the intro");
    eng.RunFor(2.5f);  // settled, the codex page of a first visit open
    PopupEnemyInfo* codex = GameController::Instance()->Screens().popupEnemyInfo.Get();
    ASSERT_NE(codex, nullptr);
    if (!codex->IsShown()) codex->CheckToShowNewEnemyInfo();
    eng.RunFor(1.f);
    const uint64_t partBefore = kept->PartFrames();
    frames(8, "the codex page");
    codex->Close();
    frames(4, "the codex page closing");
    eng.RunFor(1.f);
    frames(8, "idle");
    EXPECT_GT(kept->PartFrames(), partBefore + 10) << "the idle battle is drawn in part";
    eng.Reset();
}

}  // namespace

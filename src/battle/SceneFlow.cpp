/*
 * Registers the game's scenes under their names, each with a function that builds it when it is
 * opened. The battle and the tutorial also get a list of preload steps, cut into small pieces so
 * that the menu can keep drawing between them.
 */
#include "battle/SceneFlow.h"

#include <algorithm>

#include "battle/BattleScene.h"
#include "battle/MainMenuScene.h"
#include "battle/StartScene.h"
#include "battle/TutorialScene.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSynth.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Renderer.h"
#include "meta/SkinType.h"
#include "meta/looks/HeroLooks.h"
#include "presentation/art/CharacterKit.h"

namespace {

// A larger number means fewer steps, but each holds up its frame for longer.
constexpr size_t kKindsPerStep = 6;

// Opens the fonts at the sizes the battle draws and rasterises its digits, when a renderer
// exists (headless runs draw only for screenshots).
void WarmFonts(const char* sample) {
    engine::Renderer* r = engine::Engine::Get().GetPlatform().GetRenderer();
    if (!r) return;
    engine::TextStyle style;
    style.bold = true;
    // A large window draws its text at more pixels (the renderer's text scale).
    const float scale = r->TextScale();
    // Size and outline grow by the same scale: at scale 2, 20 pixels become 40 and the outline 5.
    for (float px : {20.f, 24.f, 30.f, 34.f, 44.f}) {
        style.outlineWidth = 2.5f * scale;
        r->MeasureText(sample, engine::Renderer::QuantizeFontSize(px * scale), style);
    }
    style.outlineWidth = 2.5f * scale;
    for (char d = '0'; d <= '9'; ++d) r->Text(std::string(1, d), engine::Renderer::QuantizeFontSize(34.f * scale), style);
}

}  // namespace

// Nothing is prepared here; the list holds functions to be run later, in this order.
std::vector<engine::SceneManager::Builder> BattlePreloadSteps() {
    std::vector<engine::SceneManager::Builder> steps;
    // The sounds are made on worker threads while the other steps run.
    steps.push_back([] {
        for (const std::string& clip : engine::AudioSynth::Names()) engine::Audio::Prepare(clip);
    });
    steps.push_back([] { RegisterBattleTemplates(); });
    const size_t kinds = CharacterKit::KindNames().size();
    // With 14 kinds the steps cover 0 to 5, 6 to 11 and 12 to 13; the min in the loop keeps the
    // last one inside the list.
    for (size_t first = 0; first < kinds; first += kKindsPerStep)
        steps.push_back([first, kinds] {
            for (size_t i = first; i < std::min(kinds, first + kKindsPerStep); ++i)
                CharacterKit::BuildFor(CharacterKit::KindNames()[i]);
        });
    steps.push_back([] {
        for (int level = 0; level < HeroLooks::kLevelCount; ++level) HeroLooks::LevelSkeleton(SkinType::DEFAULT, level);
    });
    steps.push_back([] { WarmFonts("LEVEL 0123456789"); });
    // Japanese characters need glyphs that the Latin sample does not touch.
    steps.push_back([] { WarmFonts("レベル"); });
    return steps;
}

void BuildStartScene() {
    engine::Node::Create("StartScene")->AddComponent<StartScene>();
}

void RegisterGameScenes(const SceneFlowOptions& options) {
    engine::SceneManager::Register("StartScene", [] { BuildStartScene(); });
    // Copied out of the options, because the builders run after the caller's struct may be gone.
    auto readSheet = options.readLevelSheet;
    engine::SceneManager::Register("MainMenu", [readSheet] {
        // The reader is attached right after building, since the menu's Start uses it.
        MainMenuScene* menu = MainMenuScene::Build();
        menu->readLevelSheet = readSheet;
    });
    auto readTutorial = options.readTutorialLevel;
    // The level text is read when the scene is built, not at registration; without a reader it is
    // empty.
    engine::SceneManager::Register(
        "Tutorial", [readTutorial] { BuildTutorialScene(readTutorial ? readTutorial() : std::string()); },
        BattlePreloadSteps());
    engine::SceneManager::Register("GameScene", [] { BuildBattleScene(); }, BattlePreloadSteps());
}

// spiresiege in a browser: the same game as app/main.cpp, started by the page (index.html),
// with its frames driven by the browser (emscripten_set_main_loop) instead of a loop of ours.
//
// The page mounts the data directory (/data, kept in IndexedDB) before main runs and copies it
// back after each save; the shipped files are packed under /assets, the catalogues under
// /assets/locale and the fonts under /fonts. Functions the page calls are exported below.
#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/BattleScene.h"
#include "battle/SceneFlow.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/platform/Browser.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIText.h"
#include "foundation/BuildSettings.h"
#include "presentation/AdScreens.h"
#include "services/TalvexServices.h"
#include "tools/LinkTool.h"
#include "tools/RequiredAssets.h"
#include "tools/ShippedGame.h"
#include "tools/SimulateTool.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

namespace {

const std::filesystem::path kDataDir = "/data";

double lastFrame = 0;

// ?fps=1 (SPIRESIEGE_FPS in the module's environment): the frame rate and the work per frame
// every five seconds, in the desktop window's words.
struct FrameReport {
    bool on = std::getenv("SPIRESIEGE_FPS") != nullptr;
    double windowStart = 0, busy = 0;
    int frames = 0;
    void Add(double start, double end) {
        if (!on) return;
        if (frames == 0 && windowStart == 0) windowStart = start;
        busy += end - start;
        if (++frames, end - windowStart >= 5.0) {
            engine::Log::Info("{:.1f} frames per second, {:.2f} ms of work per frame", frames / (end - windowStart),
                              1000.0 * busy / frames);
            windowStart = end;
            busy = 0;
            frames = 0;
        }
    }
};

void Frame() {
    static FrameReport report;
    auto& eng = engine::Engine::Get();
    const double now = eng.GetPlatform().NowSeconds();
    eng.Step(float(now - lastFrame));
    lastFrame = now;
    report.Add(now, eng.GetPlatform().NowSeconds());
}

// Layout rectangles from the 540x960 reference screen to canvas pixels (the letterboxed frame
// inside the canvas, at the device's pixel ratio).
void ToCanvasPixels(nlohmann::json& layout) {
    auto* window = dynamic_cast<engine::SdlPlatform*>(&engine::Engine::Get().GetPlatform());
    engine::Renderer* renderer = window ? window->GetRenderer() : nullptr;
    SDL_Renderer* sdl = renderer ? renderer->WindowSdl() : nullptr;
    if (!sdl) return;
    int cssW = 0, cssH = 0, pixelW = 0, pixelH = 0;
    window->WindowSize(cssW, cssH);
    SDL_GetRendererOutputSize(sdl, &pixelW, &pixelH);
    const float ratio = cssW > 0 ? float(pixelW) / float(cssW) : 1.f;
    const float sx = float(engine::Renderer::kLogicalWidth) / 540.f, sy = float(engine::Renderer::kLogicalHeight) / 960.f;
    auto map = [&](nlohmann::json& r) {
        if (!r.is_array() || r.size() != 4) return;
        const float x = r[0].get<float>(), y = r[1].get<float>(), w = r[2].get<float>(), h = r[3].get<float>();
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        SDL_RenderLogicalToWindow(sdl, x * sx, y * sy, &x0, &y0);
        SDL_RenderLogicalToWindow(sdl, (x + w) * sx, (y + h) * sy, &x1, &y1);
        r = nlohmann::json::array({x0 * ratio, y0 * ratio, (x1 - x0) * ratio, (y1 - y0) * ratio});
    };
    for (auto& r : layout["hud"]) map(r);
    for (auto& b : layout["buttons"]) map(b["rect"]);
    for (auto& t : layout["texts"]) map(t["rect"]);
    for (auto& f : layout["floors"]) map(f["rect"]);
    layout["canvas"] = nlohmann::json::array({pixelW, pixelH});
    layout["pixelRatio"] = ratio;
}

// Every button a player could press now, by its node's name and its label, so that a browser
// test can find them as it finds floors (reference pixels, y down).
nlohmann::json Buttons() {
    nlohmann::json out = nlohmann::json::array();
    for (engine::UIButton* button : engine::Scene::Current().FindComponents<engine::UIButton>()) {
        if (!button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
        engine::Node* node = button->GetNode();
        auto* element = node->GetComponent<engine::UIElement>();
        if (!element) continue;
        const engine::Rect r = element->CanvasRect();
        std::string label;
        for (engine::UIText* text : node->GetComponentsInChildren<engine::UIText>())
            if (text->IsActiveAndEnabled() && !text->text.empty()) {
                label = text->text;
                break;
            }
        out.push_back({{"name", node->Name()}, {"label", label}, {"rect", nlohmann::json::array({r.x, r.y, r.w, r.h})}});
    }
    return out;
}

}  // namespace

extern "C" {

// window.spiresiege.state(): the JSON simulate prints, for the running game. The text stays
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* spiresiege_state(int layout) {
    static std::string text;
    text = SimulateLiveState(layout != 0);
    if (layout) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_object() && j.contains("layout")) {
            j["layout"]["buttons"] = Buttons();
            ToCanvasPixels(j["layout"]);
            text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    return text.c_str();
}

// The page was hidden (another tab, the phone locked) or shown again.
EMSCRIPTEN_KEEPALIVE void spiresiege_page_hidden(int hidden) {
    engine::Engine::Get().SetApplicationPaused(hidden != 0);
    // A long hidden time is no frame: the clock starts again from now.
    if (!hidden) lastFrame = engine::Engine::Get().GetPlatform().NowSeconds();
}

}  // extern "C"

int main() {
    setenv("SPIRESIEGE_ASSETS", "/assets", 0);
    const engine::AssetRoot assets = engine::ResolveAssetRoot();
    engine::Log::Info("Assets from {} ({})", assets.path.string(), assets.Describe());
    engine::PreferenceStore::Get().Open(kDataDir);
    engine::Localization::Get().LoadStoredLanguage();
    if (auto missing = MissingRequiredAsset(true)) {
        engine::Log::Error("{}", *missing);
        return 1;
    }
    if (!LoadShippedLevels()) return 1;

    auto& eng = engine::Engine::Get();
    eng.SetPlatform(engine::CreatePlatform(false));
    BuildSettings::Load(kDataDir);
    AdScreens::Install();
    TalvexServices::Create();
    StartLaunchLink(engine::browser::LaunchLink());  // the page's ?link=
    RegisterShippedScenes();
    // ?level=N opens the battle at that level, as --level does on the desktop (measuring a level).
    const int level = std::atoi(engine::browser::QueryParameter("level").c_str());
    if (level > 0) {
        BattleSceneOptions battle;
        battle.startLevel = level;
        BuildBattleScene(battle);
    } else {
        engine::SceneManager::LoadScene("StartScene");
    }
    lastFrame = eng.GetPlatform().NowSeconds();
    // The browser calls Frame once per display refresh; main returns and the game lives on.
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

#include "engine/platform/SdlPlatform.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

// --- window -------------------------------------------------------------------------------

std::unique_ptr<SdlPlatform> SdlPlatform::Create(int width, int height, const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error("SDL video could not start: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as finger events
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::Error("No window: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, width / 4, height / 4);
    auto renderer = Renderer::ForWindow(window, true, Renderer::kLogicalWidth, Renderer::kLogicalHeight);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->window_ = window;
    p->renderer_ = std::move(renderer);
    return p;
}

SdlPlatform::~SdlPlatform() {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

void SdlPlatform::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Engine::Get().Quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::Get().SetApplicationPaused(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::Get().SetApplicationPaused(false);
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE) Engine::Get().Quit();
                break;
            // With a logical size set, SDL already reports mouse positions in logical pixels.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::Push({PointerEvent::Type::Down, {float(e.button.x), float(e.button.y)}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::Push({PointerEvent::Type::Up, {float(e.button.x), float(e.button.y)}});
                break;
            case SDL_MOUSEMOTION:
                if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::Push({PointerEvent::Type::Move, {float(e.motion.x), float(e.motion.y)}});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Only the first finger steers; touch coordinates are 0..1 of the window.
                if (e.type == SDL_FINGERDOWN) {
                    if (touching_) break;
                    touching_ = true;
                } else if (!touching_) {
                    break;
                }
                int w = 1, h = 1;
                SDL_GetWindowSize(window_, &w, &h);
                float lx = 0, ly = 0;
                SDL_RenderWindowToLogical(renderer_->Sdl(), int(e.tfinger.x * float(w)), int(e.tfinger.y * float(h)), &lx, &ly);
                auto type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                            : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                     : PointerEvent::Type::Move;
                if (e.type == SDL_FINGERUP) touching_ = false;
                Input::Push({type, {lx, ly}});
                break;
            }
            default: break;
        }
    }
}

void SdlPlatform::Render() {
    SceneRenderer::Render(*renderer_);
    if (!screenshot_.empty()) {
        lastOk_ = renderer_->SavePNG(screenshot_);
        screenshot_.clear();
    }
    renderer_->Present();
}

double SdlPlatform::NowSeconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlPlatform::WaitForNextFrame() {
    double frame = 1.0 / double(Time::targetFrameRate > 0 ? Time::targetFrameRate : 60);
    double now = NowSeconds();
    if (nextFrame_ == 0 || now - nextFrame_ > 0.25) nextFrame_ = now;  // first frame, or far behind
    nextFrame_ += frame;
    double wait = nextFrame_ - now;
    if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
}

// --- headless -----------------------------------------------------------------------------

HeadlessPlatform::HeadlessPlatform() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

HeadlessPlatform::~HeadlessPlatform() = default;

Renderer* HeadlessPlatform::DrawNow() {
    if (!renderer_) renderer_ = Renderer::Software(Renderer::kLogicalWidth, Renderer::kLogicalHeight);
    if (!renderer_) return nullptr;
    SceneRenderer::Render(*renderer_);
    return renderer_.get();
}

void HeadlessPlatform::Render() {
    if (screenshot_.empty()) return;
    std::string path = std::move(screenshot_);
    screenshot_.clear();
    Renderer* r = DrawNow();
    lastOk_ = r && r->SavePNG(path);
    if (lastOk_) Log::Info("Screenshot written to {}", path);
}

// --- factory -------------------------------------------------------------------------------

std::unique_ptr<Platform> CreatePlatform(bool headless) {
    if (!headless) {
        if (auto p = SdlPlatform::Create()) return p;
        Log::Warning("No window could be opened; running headless");
    }
    return std::make_unique<HeadlessPlatform>();
}

bool SaveScreenshot(const std::string& path) {
    Platform& platform = Engine::Get().GetPlatform();
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&platform)) {
        Renderer* r = h->DrawNow();
        return r && r->SavePNG(path);
    }
    if (auto* w = dynamic_cast<SdlPlatform*>(&platform); w && w->GetRenderer()) {
        SceneRenderer::Render(*w->GetRenderer());
        return w->GetRenderer()->SavePNG(path);
    }
    // A platform that does not draw: render once into a throwaway surface.
    auto r = Renderer::Software(Renderer::kLogicalWidth, Renderer::kLogicalHeight);
    if (!r) return false;
    SceneRenderer::Render(*r);
    return r->SavePNG(path);
}

}  // namespace engine

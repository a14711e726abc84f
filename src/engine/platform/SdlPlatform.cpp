#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Browser.h"
#include "engine/platform/QuitSignals.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

namespace {
// Taken while the program starts (after its libraries are loaded), for the first-frame line.
const auto kProgramStart = std::chrono::steady_clock::now();
}  // namespace

// --- window -------------------------------------------------------------------------------

std::unique_ptr<SdlPlatform> SdlPlatform::Create(int width, int height, const std::string& title) {
    // The desktop matches the window to its launcher by class; the program's file name
    // (spiresiege-game, started by the front) would not match.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Spire Siege");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        LastError() = SDL_GetError();
        return nullptr;
    }
    // Without a display SDL settles on a driver that shows nothing; a window nobody can see is
    // no window, unless that driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && SDL_strcasecmp(asked, driver.c_str()) == 0)) {
        LastError() = "SDL found no display and fell back to its " + driver + " driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as finger events
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");         // the input method's own candidate window
    // The size and full-screen state of the last run, kept inside the display.
    const PreferenceStore& prefs = PreferenceStore::Get();
    int w = prefs.GetInt(kWidthKey, width), h = prefs.GetInt(kHeightKey, height);
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = {0, 0, 4096, 4096};
    w = std::clamp(w, width / 4, std::max(width / 4, usable.w));
    h = std::clamp(h, height / 4, std::max(height / 4, usable.h));
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (prefs.GetInt(kFullscreenKey, 0) == 1) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
    // In the browser the window is the page's canvas: it takes the size the page's style gives it
    // (the whole viewport) at the device's pixel ratio, and the frame is letterboxed inside it.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    w = cssW > 0 ? int(cssW) : width;
    h = cssH > 0 ? int(cssH) : height;
    flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // ?renderer=webgl draws every shape through WebGL, ?renderer=fill1x / fill2x with our fill at
    // that frame scale (for measuring); otherwise the window's rule decides.
    const std::string rendererAsked = browser::QueryParameter("renderer");
    const Renderer::WindowFill fill = rendererAsked == "webgl" ? Renderer::WindowFill::Never
                                      : rendererAsked.starts_with("fill") ? Renderer::WindowFill::Always
                                                                          : Renderer::WindowFill::Auto;
    const float fillScale = rendererAsked == "fill1x" ? 1.f : rendererAsked == "fill2x" ? 2.f : 0.f;
#else
    const Renderer::WindowFill fill = Renderer::WindowFill::Auto;
    const float fillScale = 0.f;
#endif
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        LastError() = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, width / 4, height / 4);
    auto renderer = Renderer::ForWindow(window, true, Renderer::kLogicalWidth, Renderer::kLogicalHeight, fill, fillScale);
    if (!renderer) {
        LastError() = "no renderer for the window";
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->window_ = window;
    p->fillThreads_ = WindowFillThreads(renderer->FillThreads());
    renderer->SetFillThreads(p->fillThreads_.Threads());
    p->renderer_ = std::move(renderer);
    SDL_StopTextInput();  // on until an input field asks for it
    // Gamepads: optional, the game plays without them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info("No gamepad support: {}", SDL_GetError());
    return p;
}

void SdlPlatform::SetFullscreen(bool on) {
    if (!window_ || on == IsFullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Full screen could not be {}: {}", on ? "entered" : "left", SDL_GetError());
        return;
    }
    // Stored only after SDL accepted the change, so a failed switch is not repeated at the next
    // start.
    PreferenceStore::Get().SetInt(kFullscreenKey, on ? 1 : 0);
}

void SdlPlatform::SetIcon(SDL_Surface* icon) {
    if (window_ && icon) SDL_SetWindowIcon(window_, icon);
}

void SdlPlatform::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

bool SdlPlatform::IsFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlPlatform::StoreWindowSize() {
    if (!window_ || IsFullscreen() || browser::InBrowser()) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    PreferenceStore& prefs = PreferenceStore::Get();
    if (prefs.GetInt(kWidthKey, -1) != w) prefs.SetInt(kWidthKey, w);
    if (prefs.GetInt(kHeightKey, -1) != h) prefs.SetInt(kHeightKey, h);
}

// Losing focus pauses the game and its music; the music comes back with the focus, unless
// it was not playing when the focus went (sound switched off, between tracks, paused).
void SdlPlatform::OnFocus(bool focused) {
    if (!focused) {
        musicPausedByFocus_ = Audio::IsMusicPlaying();
        if (musicPausedByFocus_) Audio::PauseMusic();
    } else if (musicPausedByFocus_) {
        musicPausedByFocus_ = false;
        Audio::ResumeMusic();
    }
    Engine::Get().SetApplicationPaused(!focused);
}

void SdlPlatform::SyncTextInput() {
    bool wanted = Input::TextInputWanted();
    if (wanted) {
        // Canvas pixels → logical pixels → window pixels, for the input method's window.
        Rect c = Input::TextInputCaret();
        float sx = float(Renderer::kLogicalWidth) / 540.f, sy = float(Renderer::kLogicalHeight) / 960.f;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        SDL_RenderLogicalToWindow(renderer_->WindowSdl(), c.x * sx, c.y * sy, &x0, &y0);
        SDL_RenderLogicalToWindow(renderer_->WindowSdl(), (c.x + c.w) * sx, (c.y + c.h) * sy, &x1, &y1);
        // Updated on every call while text is wanted, because the caret moves during typing;
        // starting and stopping below happen only on a change. A caret narrower than one window
        // pixel still gets a width of 1.
        SDL_Rect r{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
        SDL_SetTextInputRect(&r);
    }
    if (wanted == textInput_) return;
    textInput_ = wanted;
    if (wanted) SDL_StartTextInput();
    else SDL_StopTextInput();
}

namespace {

Key KeyFromSdl(SDL_Keycode k) {
    // SDL's letter codes are consecutive and Key's letters must be too: SDLK_c is two past SDLK_a
    // and becomes Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_SPACE: return Key::Space;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_F11: return Key::F11;
        default: return Key::Unknown;
    }
}

// A gamepad plays like the keyboard: the d-pad moves the focus frame, A taps (Enter), B and
// Start act as Esc.
Key KeyFromButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
        case SDL_CONTROLLER_BUTTON_A: return Key::Enter;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START: return Key::Escape;
        default: return Key::Unknown;
    }
}

}  // namespace

SdlPlatform::~SdlPlatform() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

void SdlPlatform::PollEvents() {
    if (QuitSignal() != 0 && !Engine::Get().QuitRequested()) {
        StoreWindowSize();
        Engine::Get().Quit();
    }
    SyncTextInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                StoreWindowSize();
                Engine::Get().Quit();
                break;
            case SDL_KEYDOWN: {
                Key key = KeyFromSdl(e.key.keysym.sym);
                if (key == Key::Unknown) break;
                SDL_Keymod mod = SDL_Keymod(e.key.keysym.mod);
                Input::PushKey({key, true, e.key.repeat != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0,
                                (mod & KMOD_SHIFT) != 0});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    pads_.push_back(pad);
                    Log::Info("Gamepad connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = pads_.begin(); it != pads_.end(); ++it)
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        pads_.erase(it);
                        break;
                    }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (Key key = KeyFromButton(e.cbutton.button); key != Key::Unknown)
                    Input::PushKey({key, e.type == SDL_CONTROLLERBUTTONDOWN});
                break;
            case SDL_TEXTINPUT: Input::PushText(e.text.text); break;
            case SDL_TEXTEDITING: Input::PushComposition(e.edit.text, e.edit.start); break;
            case SDL_WINDOWEVENT:
                // The size is written when the player is done with the window, not while dragging.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    StoreWindowSize();
                    OnFocus(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    OnFocus(true);
                }
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                         e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                    renderer_->Invalidate();  // what the window showed is gone: the next frame is shown in full
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    StoreWindowSize();
                    Engine::Get().Quit();
                }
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
                // Only the first finger steers. With a logical size set, SDL's renderer has already
                // made touch coordinates 0..1 of the letterboxed frame (not of the window).
                if (e.type == SDL_FINGERDOWN) {
                    if (touching_) break;
                    touching_ = true;
                } else if (!touching_) {
                    break;
                }
                const float lx = e.tfinger.x * float(Renderer::kLogicalWidth);
                const float ly = e.tfinger.y * float(Renderer::kLogicalHeight);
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

// Counts frames in a row that argue for the other mode; one that doesn't sets the count back to 0.
// On one thread, draws of 9, 9 and 9 ms switch to split_, while 9, 9, 7, 9 do not. Times between
// kLightMs and kHeavyMs change nothing in either mode, which prevents flipping back and forth. If
// split_ is 1, the switch leaves the count at one.
int WindowFillThreads::AfterFrame(double drawMs) {
    const bool split = threads_ > 1;
    const bool leaning = split ? drawMs < kLightMs : drawMs > kHeavyMs;
    run_ = leaning ? run_ + 1 : 0;
    if (run_ >= (split ? kLightFrames : kHeavyFrames)) {
        threads_ = split ? 1 : split_;
        run_ = 0;
    }
    return threads_;
}

void SdlPlatform::Render() {
    const double drawStart = NowSeconds();
    renderer_->FitToOutput();
    SceneRenderer::Render(*renderer_);
    renderer_->SetFillThreads(fillThreads_.AfterFrame(1000.0 * (NowSeconds() - drawStart)));
    if (!screenshot_.empty()) {
        lastOk_ = renderer_->SavePNG(screenshot_);
        screenshot_.clear();
    }
    renderer_->Present();
    if (!presented_) {
        presented_ = true;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count();
        Log::Info("First frame presented {:.0f} ms after the program started", ms);
        browser::FirstFramePresented(ms);
    }
}

double SdlPlatform::NowSeconds() {
    // The counter's starting point is arbitrary, so only differences between two calls mean
    // something.
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlPlatform::WaitForNextFrame() {
    double frame = 1.0 / double(Time::targetFrameRate > 0 ? Time::targetFrameRate : 60);
    double now = NowSeconds();
    // Deadlines advance by a fixed step, so the fraction of a millisecond cut off in SDL_Delay
    // does not add up. At 60 fps, a call 10 ms after the last deadline waits about 6.7 ms and
    // sleeps 6. One that comes 20 ms after it does not sleep, and the next frame gets less time.
    // Beyond 250 ms the schedule restarts from now, so a long stall is not followed by a rush of
    // frames.
    if (nextFrame_ == 0 || now - nextFrame_ > 0.25) nextFrame_ = now;  // first frame, or far behind
    nextFrame_ += frame;
    double wait = nextFrame_ - now;
    if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
}

// --- headless -----------------------------------------------------------------------------

HeadlessPlatform::HeadlessPlatform() {
    // The final 0 keeps a value that is already set. SDL reads these variables when it starts
    // video or audio, so this must run before that.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::PollEvents() {
    if (QuitSignal() != 0) Engine::Get().Quit();
}

Renderer* HeadlessPlatform::DrawNow() {
    // Kept for later calls. If creation fails, the next call tries again, and callers have to
    // expect null.
    if (!renderer_) renderer_ = Renderer::Software(Renderer::kLogicalWidth, Renderer::kLogicalHeight);
    if (!renderer_) return nullptr;
    SceneRenderer::Render(*renderer_);
    return renderer_.get();
}

void HeadlessPlatform::Render() {
    if (screenshot_.empty()) return;
    std::string path = std::move(screenshot_);
    // A moved-from string has no guaranteed content, so it is cleared explicitly; otherwise
    // ScreenshotPending could stay true. Each request gets one attempt, whether or not it
    // succeeds.
    screenshot_.clear();
    Renderer* r = DrawNow();
    lastOk_ = r && r->SavePNG(path);
    if (lastOk_) Log::Info("Screenshot written to {}", path);
}

// --- factory -------------------------------------------------------------------------------

std::string& SdlPlatform::LastError() {
    static std::string error;
    return error;
}

std::unique_ptr<Platform> CreatePlatform(bool headless) {
    if (!headless) return SdlPlatform::Create();
    return std::make_unique<HeadlessPlatform>();
}

bool SaveScreenshot(const std::string& path) {
    Platform& platform = Engine::Get().GetPlatform();
    // Works apart from RequestScreenshot: a pending request and lastOk_ stay as they are. In the
    // window case the scene is drawn but not presented, and its drawing time does not reach
    // AfterFrame.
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

#pragma once
// The platforms on SDL2.
//
//   SdlPlatform: a resizable portrait window (540×960 by default) letterboxed to 9:16, vsync,
//   mouse and touch as pointer events in logical pixels, a gamepad as keys (d-pad arrows, A Enter,
//   B and Start Esc); closing the window quits, losing focus pauses the application and its music.
//   HeadlessPlatform: no window (dummy video and audio drivers); draws into a 540×960 software
//   surface only when a screenshot was requested, and writes it as PNG at the end of that frame.
//
//   Engine::Get().SetPlatform(CreatePlatform(headless));
//   if (auto* h = dynamic_cast<HeadlessPlatform*>(&Engine::Get().GetPlatform())) h->RequestScreenshot("out.png");

#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"

struct SDL_Window;
struct SDL_Surface;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace engine {

class Renderer;

// How many threads the window's software fill uses. Splitting a frame over threads costs more
// processor time than it saves wall time, so a light frame (an idle menu, a battle at rest) is
// filled on one; frames that take more than half a 60 fps frame to draw get the renderer's
// default threads until drawing stays light for five seconds.
class WindowFillThreads {
public:
    static constexpr double kHeavyMs = 8.0;   // one thread: this slow, three frames running, splits
    static constexpr int kHeavyFrames = 3;
    static constexpr double kLightMs = 2.0;   // split: this fast for kLightFrames goes back to one
    static constexpr int kLightFrames = 300;

    explicit WindowFillThreads(int splitThreads) : split_(splitThreads > 1 ? splitThreads : 1) {}
    // The thread count for the next frame, given how long this one took to draw.
    int AfterFrame(double drawMs);
    int Threads() const { return threads_; }

private:
    int split_;
    int threads_ = 1;
    int run_ = 0;
};

class SdlPlatform : public Platform {
public:
    // Null when no window can be opened, or none that anyone would see (no display): LastError()
    // says why.
    static std::string& LastError();
    static std::unique_ptr<SdlPlatform> Create(int width = 540, int height = 960, const std::string& title = "Spire Siege");
    ~SdlPlatform() override;

    void PollEvents() override;
    void Render() override;
    double NowSeconds() override;
    void WaitForNextFrame() override;
    bool IsHeadless() const override { return false; }
    void SetFullscreen(bool on) override;
    void SaveBeforeQuit() override { StoreWindowSize(); }
    bool IsFullscreen() const override;
    void WindowSize(int& width, int& height) const;
    // The picture the desktop shows for the window (copied by SDL).
    void SetIcon(SDL_Surface* icon);
    // The window's class (X11 WM_CLASS, Wayland app id): the launcher's StartupWMClass.
    static constexpr const char* kWindowClass = "spiresiege";

    // Preference keys of the remembered window.
    static constexpr const char* kWidthKey = "WindowWidth";
    static constexpr const char* kHeightKey = "WindowHeight";
    static constexpr const char* kFullscreenKey = "Fullscreen";

    Renderer* GetRenderer() override { return renderer_.get(); }
    // Writes the next drawn frame as PNG.
    void RequestScreenshot(std::string path) { screenshot_ = std::move(path); lastOk_ = false; }
    // True when the last requested screenshot was written.
    bool LastScreenshotOk() const { return lastOk_; }

private:
    SdlPlatform() = default;
    bool lastOk_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::string screenshot_;
    double nextFrame_ = 0;
    bool touching_ = false;
    bool presented_ = false;
    bool textInput_ = false;
    WindowFillThreads fillThreads_{1};
    std::vector<SDL_GameController*> pads_;
    bool musicPausedByFocus_ = false;
    void StoreWindowSize();
    void OnFocus(bool focused);
    void SyncTextInput();
};

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;

    void PollEvents() override;  // only a quit signal (QuitSignals.h) comes in
    void Render() override;  // draws only when a screenshot is due
    double NowSeconds() override { return now_ += 1.0 / 60.0; }
    bool IsHeadless() const override { return true; }

    // The frame at the end of which the PNG is written (the next one drawn).
    void RequestScreenshot(std::string path) { screenshot_ = std::move(path); lastOk_ = false; }
    bool ScreenshotPending() const { return !screenshot_.empty(); }
    // True when the last requested screenshot was written.
    bool LastScreenshotOk() const { return lastOk_; }
    // Draws the current scene now (creating the software renderer on first use).
    Renderer* DrawNow();
    // Null until a frame has been drawn: headless runs draw only for screenshots.
    Renderer* GetRenderer() override { return renderer_.get(); }

private:
    std::unique_ptr<Renderer> renderer_;
    std::string screenshot_;
    double now_ = 0;
    bool lastOk_ = false;
};

// Headless sets SDL_VIDEODRIVER and SDL_AUDIODRIVER to "dummy" unless already set.
// Null when a window was asked for and none can be opened (SdlPlatform::LastError says why).
std::unique_ptr<Platform> CreatePlatform(bool headless);
// Draws the current scene with the engine's platform and writes it as PNG now.
bool SaveScreenshot(const std::string& path);

}  // namespace engine

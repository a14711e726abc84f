#pragma once
// What the engine needs from the machine: events, drawing, a clock. Two kinds exist: the SDL
// window and the headless one (dummy drivers, software renderer for screenshots).

#include <string>

namespace engine {

class Renderer;

class Platform {
public:
    virtual ~Platform() = default;
    // Reads window and input events; pushes pointer events into Input and reports quit
    // and focus changes through Engine.
    virtual void PollEvents() = 0;
    // Draws the current scene, when this platform draws this frame.
    virtual void Render() = 0;
    // Real seconds from an arbitrary origin (the window loop's clock).
    virtual double NowSeconds() = 0;
    // Sleeps or waits for vsync until the next frame is due.
    virtual void WaitForNextFrame() {}
    virtual bool IsHeadless() const = 0;
    // Window platforms: full screen on or off (remembered for the next start).
    virtual void SetFullscreen(bool /*on*/) {}
    virtual bool IsFullscreen() const { return false; }
    // Writes what is kept only in memory before the program ends (window platforms: the size).
    virtual void SaveBeforeQuit() {}
    // The renderer frames are drawn with, when one exists yet (font and text warm-up use it).
    virtual Renderer* GetRenderer() { return nullptr; }
};

// A platform that neither reads events nor draws (logic-only runs and tests).
class NullPlatform : public Platform {
public:
    void PollEvents() override {}
    void Render() override {}
    double NowSeconds() override { return now_ += 1.0 / 60.0; }
    bool IsHeadless() const override { return true; }

private:
    double now_ = 0;
};

}  // namespace engine

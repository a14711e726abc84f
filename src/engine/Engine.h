#pragma once
// The frame loop. One frame:
//   1. platform events → Input::Dispatch (interface, then world tap areas); work handed over
//      from other threads (MainThread) runs
//   2. Start for new components, then Update in creation order
//   3. routines
//   4. tweens and delayed calls (scaled and unscaled), then service timers (Timers)
//   5. fixed steps (FixedUpdate and physics) as many as scaled time owes
//   6. LateUpdate, then the late-update hooks, then the destroy queue is flushed and a pending
//      scene load runs
//   7. draw (headless: only when a screenshot is due)

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace engine {

class Engine {
public:
    static Engine& Get();

    void SetPlatform(std::unique_ptr<Platform> platform);
    Platform& GetPlatform() { return *platform_; }

    // One frame of realDeltaSeconds.
    void Step(float realDeltaSeconds);
    // Headless: frames of exactly 1/60 s, as fast as the machine allows.
    void RunFrames(int frames);
    // Headless: runs whole frames until `seconds` of real (unscaled) time have passed.
    void RunFor(float seconds);
    // Headless: steps until done() or maxSeconds of unscaled time; returns done().
    bool RunUntil(const std::function<bool()>& done, float maxSeconds);
    // Window: real time until Quit, or until `maxFrames` frames ran when it is positive.
    void RunRealtime(int maxFrames = 0);

    void Quit() { quit_ = true; }
    // The player's own quit (the settings panel's Quit, Ctrl+Q): what the platform keeps only
    // in memory (the window's size) is written first, as when the window is closed.
    void QuitSaving() {
        if (platform_) platform_->SaveBeforeQuit();
        Quit();
    }
    bool QuitRequested() const { return quit_; }
    // Drops a quit not carried out yet (tests that go on after one).
    void CancelQuit() { quit_ = false; }
    // Focus lost/regained: tells every component (OnApplicationPause).
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return appPaused_; }

    // Called at each fixed step after FixedUpdate (physics worlds register here).
    void AddFixedStepHook(void* owner, std::function<void(float)> hook);
    void RemoveFixedStepHook(void* owner);
    size_t FixedStepHookCount() const { return fixedHooks_.size(); }
    // Called once a frame after every LateUpdate: a pass that many components need after they
    // moved things runs once, on what they all left. One hook per owner; adding again replaces it.
    void SetLateUpdateHook(void* owner, std::function<void()> hook);
    void RemoveLateUpdateHook(void* owner);

    // Whether anyone sees the frames. False only for a headless run that takes no picture and
    // reports nothing of the screen (simulate without --screenshot or --layout): work that only
    // places what is drawn (badges, hint marks, loss texts stepping aside) skips itself then.
    // Nothing a rule reads may depend on it. Reset makes the frames watched again.
    void SetWatched(bool watched) { watched_ = watched; }
    bool Watched() const { return watched_; }

    // Ends a game in this process so that the next one starts as in a fresh process: frees the
    // scene, tweens, routines, timers, pending HTTP and handed-over work, input and the clock,
    // then runs every reset hook. What a caller sets up for its run before Reset (the seed, the
    // preference store, the language, the level sheet, settings, folders, logging) stays.
    void Reset();

    // State a layer above the engine keeps for the whole process and a new game must not find
    // (event listeners, a flow's callbacks, design mode): its owner registers how to forget it,
    // once, with a ResetHook beside that state. Reset runs the hooks in the order they were made.
    static void AddResetHook(std::string name, std::function<void()> reset);
    static std::vector<std::string> ResetHookNames();
    // Tests: every Reset leaves the named hook out until this is called with "" (what a missing
    // reset does to the next game).
    static void LeaveOutResetHookForTests(std::string name);

    static constexpr float kHeadlessDelta = 1.f / 60.f;
    static constexpr float kMaximumDeltaTime = 1.f / 3.f;

private:
    Engine();
    std::unique_ptr<Platform> platform_;
    std::vector<std::pair<void*, std::function<void(float)>>> fixedHooks_;
    std::vector<std::pair<void*, std::function<void()>>> lateHooks_;
    double fixedAccumulator_ = 0;
    bool quit_ = false;
    bool appPaused_ = false;
    bool watched_ = true;
};

// Registers a reset hook at start-up: `static const engine::ResetHook kReset("Name", [] { ... });`
// in the source file of the state it clears.
struct ResetHook {
    ResetHook(std::string name, std::function<void()> reset) { Engine::AddResetHook(std::move(name), std::move(reset)); }
};

}  // namespace engine

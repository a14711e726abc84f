/*
 * Drives the game by advancing the clock once per frame and then running each subsystem in a fixed
 * order. The Run methods differ only in where the frame length comes from and when they stop, and
 * all of them go through Step. Hooks let other code join the fixed steps and the end of the frame,
 * keyed by an owner pointer that is compared but never dereferenced. Reset clears the shared
 * engine state first and then runs the registered reset hooks.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Timers.h"
#include "engine/audio/Audio.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Renderer.h"

#include <cstdlib>
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

Engine::Engine() : platform_(std::make_unique<NullPlatform>()) {}

void Engine::SetPlatform(std::unique_ptr<Platform> platform) {
    // Null falls back to NullPlatform, so platform_ is never empty and Step can use it unchecked.
    platform_ = platform ? std::move(platform) : std::make_unique<NullPlatform>();
}

void Engine::Step(float realDeltaSeconds) {
    // A long stall is cut short: a 2 s gap advances the game by 1/3 s.
    float real = std::clamp(realDeltaSeconds, 0.f, kMaximumDeltaTime);
    Time::unscaledDeltaTime = real;
    Time::deltaTime = real * Time::timeScale;
    Time::unscaledTime += real;
    Time::time += Time::deltaTime;
    ++Time::frameCount;

    Scene& scene = Scene::Current();
    platform_->PollEvents();
    Input::Dispatch();
    MainThread::Drain();
    scene.UpdateComponents();
    RoutineScheduler::Get().Step(Time::deltaTime, Time::unscaledDeltaTime);
    TweenManager::Get().Update(Time::deltaTime, Time::unscaledDeltaTime, Time::timeScale);
    Timers::Step(Time::deltaTime, Time::unscaledDeltaTime);

    // The accumulator grows with scaled time, so a time scale of 0 adds no fixed steps. A
    // remainder smaller than one step carries over to the next frame.
    fixedAccumulator_ += Time::deltaTime;
    for (int steps = 0; fixedAccumulator_ >= Time::fixedDeltaTime && steps < 8; ++steps) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        scene.FixedUpdateComponents();
        for (size_t i = 0; i < fixedHooks_.size(); ++i) fixedHooks_[i].second(Time::fixedDeltaTime);
    }
    // With a 0.02 s step, an empty accumulator and a time scale of 1, a 1/3 s frame owes 16 steps.
    // Eight run, and the remaining 0.17 s or so is dropped, so slow physics can't pile up ever
    // more work.
    if (fixedAccumulator_ > Time::fixedDeltaTime) fixedAccumulator_ = 0;  // too far behind: drop it

    scene.LateUpdateComponents();
    for (size_t i = 0; i < lateHooks_.size(); ++i) {
        const auto hook = lateHooks_[i].second;  // a copy: the hook may remove itself
        hook();
    }
    scene.FlushDestroyed();
    // The pending load waits until the components, hooks and destroy queue are done, because this
    // frame still uses the scene reference taken above.
    SceneManager::ProcessPending();
    platform_->Render();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quit_; ++i) Step(kHeadlessDelta);
}

void Engine::RunFor(float seconds) {
    // The small margin keeps rounding in the summed frame times from costing an extra frame.
    double end = Time::unscaledTime + seconds - 1e-6;
    while (Time::unscaledTime < end && !quit_) Step(kHeadlessDelta);
}

// The condition is tested before the first step, so one that already holds runs no frame. On
// timeout or quit it is asked once more for the answer.
bool Engine::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    double end = Time::unscaledTime + maxSeconds;
    while (!done()) {
        if (Time::unscaledTime >= end || quit_) return done();
        Step(kHeadlessDelta);
    }
    return true;
}

void Engine::RunRealtime(int maxFrames) {
    // SPIRESIEGE_FPS=1 logs the frame rate, the busy time per frame and how many frames were
    // unchanged (not drawn again) every five seconds.
    const bool report = std::getenv("SPIRESIEGE_FPS") != nullptr;
    double last = platform_->NowSeconds();
    double windowStart = last, busy = 0;
    int frames = 0;
    // These counters are running totals, so the report subtracts their values at the start of the
    // window. Without a renderer they read 0.
    auto unchangedSoFar = [this] { return platform_->GetRenderer() ? platform_->GetRenderer()->UnchangedFrames() : 0; };
    auto partSoFar = [this] { return platform_->GetRenderer() ? platform_->GetRenderer()->PartFrames() : 0; };
    auto pixelsSoFar = [this] { return platform_->GetRenderer() ? platform_->GetRenderer()->DrawnPixels() : 0; };
    uint64_t unchangedAtStart = unchangedSoFar(), partAtStart = partSoFar(), pixelsAtStart = pixelsSoFar();
    for (int ran = 0; !quit_ && (maxFrames <= 0 || ran < maxFrames); ++ran) {
        double now = platform_->NowSeconds();
        // Measured from the start of the previous frame, so the time spent in WaitForNextFrame
        // counts too. The first delta is close to zero.
        Step(float(now - last));
        last = now;
        if (report) {
            // Taken before the wait, so idle time is left out. With 300 frames in 5 s and 1.2 s
            // busy, the log shows 60 frames per second and 4 ms per frame.
            busy += platform_->NowSeconds() - now;
            if (++frames, now - windowStart >= 5.0) {
                const uint64_t unchanged = unchangedSoFar(), part = partSoFar(), pixels = pixelsSoFar();
                Renderer* r = platform_->GetRenderer();
                const double framePixels = r ? double(r->FrameWidth()) * r->FrameHeight() * frames : 0;
                Log::Info("{:.1f} frames per second, {:.2f} ms of work per frame, {} of {} frames unchanged, {} drawn "
                          "in part, {:.1f} % of the pixels drawn, fill on {} thread(s)",
                          frames / (now - windowStart), 1000.0 * busy / frames, unchanged - unchangedAtStart, frames,
                          part - partAtStart, framePixels > 0 ? 100.0 * double(pixels - pixelsAtStart) / framePixels : 0.0,
                          r ? r->FillThreads() : 0);
                unchangedAtStart = unchanged, partAtStart = part, pixelsAtStart = pixels;
                windowStart = now;
                busy = 0;
                frames = 0;
            }
        }
        platform_->WaitForNextFrame();
    }
}

void Engine::SetApplicationPaused(bool paused) {
    // Repeated reports of the same state stop here, so components hear only real changes.
    if (appPaused_ == paused) return;
    appPaused_ = paused;
    Scene::Current().BroadcastApplicationPause(paused);
}

void Engine::AddFixedStepHook(void* owner, std::function<void(float)> hook) {
    fixedHooks_.emplace_back(owner, std::move(hook));
}

void Engine::RemoveFixedStepHook(void* owner) {
    // One owner may hold several fixed-step hooks, and this removes them all.
    std::erase_if(fixedHooks_, [owner](auto& h) { return h.first == owner; });
}

void Engine::SetLateUpdateHook(void* owner, std::function<void()> hook) {
    for (auto& h : lateHooks_)
        if (h.first == owner) {
            h.second = std::move(hook);
            return;
        }
    lateHooks_.emplace_back(owner, std::move(hook));
}

void Engine::RemoveLateUpdateHook(void* owner) {
    std::erase_if(lateHooks_, [owner](auto& h) { return h.first == owner; });
}

namespace {
struct Hooks {
    std::vector<std::pair<std::string, std::function<void()>>> list;
    std::string leftOut;
};
Hooks& ResetHooks() {
    // Built on first use, because ResetHook objects in other source files may register during
    // static initialisation, before a plain global here would exist.
    static Hooks hooks;
    return hooks;
}
}  // namespace

void Engine::AddResetHook(std::string name, std::function<void()> reset) {
    ResetHooks().list.emplace_back(std::move(name), std::move(reset));
}

std::vector<std::string> Engine::ResetHookNames() {
    std::vector<std::string> names;
    for (const auto& hook : ResetHooks().list) names.push_back(hook.first);
    return names;
}

void Engine::LeaveOutResetHookForTests(std::string name) { ResetHooks().leftOut = std::move(name); }

// The hooks in fixedHooks_ and lateHooks_ are not cleared here; they stay until their owners
// remove them.
void Engine::Reset() {
    HttpClient::Get().CancelAll();
    MainThread::Clear();
    Timers::Clear();
    // Dropped so that a load requested by the old game can't run in the next one's first frame.
    SceneManager::ClearPending();
    Scene::Current().Clear();
    TweenManager::Get().Clear();
    RoutineScheduler::Get().Clear();
    Input::Clear();
    UIEventSystem::Reset();
    Audio::EndGameMusic();
    Time::Reset();
    fixedAccumulator_ = 0;
    quit_ = false;
    appPaused_ = false;
    watched_ = true;
    for (const auto& [name, reset] : ResetHooks().list)
        if (name != ResetHooks().leftOut) reset();
}

}  // namespace engine

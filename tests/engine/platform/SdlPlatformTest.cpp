// The window under SDL's dummy video driver: it opens at the remembered size and keeps the
// full-screen choice for the next start.
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PreferenceStore.h"
#include "engine/audio/Audio.h"
#include "support/EngineFixture.h"

using engine::PreferenceStore;
using engine::SdlPlatform;

class SdlPlatformTest : public EngineTest {};

TEST_F(SdlPlatformTest, TheWindowComesBackAtItsSizeAndFullScreenState) {
    auto& prefs = PreferenceStore::Get();
    prefs.SetInt(SdlPlatform::kWidthKey, 400);
    prefs.SetInt(SdlPlatform::kHeightKey, 700);
    {
        auto window = SdlPlatform::Create();
        if (!window) GTEST_SKIP() << "no window can be opened here";
        int w = 0, h = 0;
        window->WindowSize(w, h);
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 700);
        EXPECT_FALSE(window->IsFullscreen());
        window->SetFullscreen(true);
        if (window->IsFullscreen()) {
            EXPECT_EQ(prefs.GetInt(SdlPlatform::kFullscreenKey, 0), 1);
        }
        window->SetFullscreen(false);
        EXPECT_EQ(prefs.GetInt(SdlPlatform::kFullscreenKey, -1), 0);
    }
    // A stored size beyond reason is brought back inside the screen.
    prefs.SetInt(SdlPlatform::kWidthKey, 100000);
    prefs.SetInt(SdlPlatform::kHeightKey, -5);
    auto window = SdlPlatform::Create();
    ASSERT_TRUE(window);
    int w = 0, h = 0;
    window->WindowSize(w, h);
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0);
    EXPECT_LE(w, screen.w);
    EXPECT_GE(h, 960 / 4);
}

// The window fills light frames on one thread and splits only a run of heavy ones, going back to
// one thread after five seconds of light frames; a hiccup or a middling frame changes nothing.
TEST(WindowFillThreads, SplitsOnlyARunOfHeavyFramesAndReturnsAfterALightStretch) {
    using engine::WindowFillThreads;
    struct Step {
        double drawMs;
        int frames;
        int threadsAfter;
    };
    struct Case {
        const char* what;
        int splitThreads;
        std::vector<Step> steps;
    } cases[] = {
        {"an idle menu stays on one", 4, {{3.0, 600, 1}}},
        {"two slow frames are a hiccup", 4, {{12.0, 2, 1}, {3.0, 1, 1}, {12.0, 2, 1}}},
        {"three slow frames split", 4, {{12.0, 3, 4}}},
        {"light for five seconds returns to one", 4,
         {{12.0, 3, 4}, {1.0, WindowFillThreads::kLightFrames - 1, 4}, {1.0, 1, 1}}},
        {"a middling frame restarts the light count", 4,
         {{12.0, 3, 4}, {1.0, 200, 4}, {5.0, 1, 4}, {1.0, 200, 4}, {1.0, 100, 1}}},
        {"a split that stays busy stays split", 4, {{12.0, 3, 4}, {5.0, 1000, 4}}},
        {"one core never splits", 1, {{30.0, 100, 1}}},
    };
    for (const Case& c : cases) {
        WindowFillThreads policy(c.splitThreads);
        EXPECT_EQ(policy.Threads(), 1) << c.what;
        int step = 0;
        for (const Step& s : c.steps) {
            int threads = 0;
            for (int i = 0; i < s.frames; ++i) threads = policy.AfterFrame(s.drawMs);
            EXPECT_EQ(threads, s.threadsAfter) << c.what << ", step " << step;
            ++step;
        }
    }
}

namespace {

struct KeyLog : engine::KeyHandler {
    std::vector<std::pair<engine::Key, bool>> keys;
    bool OnKey(const engine::KeyEvent& k) override {
        keys.emplace_back(k.key, k.down);
        return true;
    }
};

void PushButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    SDL_PushEvent(&e);
}

void PushFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

}  // namespace

// The gamepad plays through the keyboard's keys: d-pad arrows, A Enter, B and Start Esc; other
// buttons do nothing.
TEST_F(SdlPlatformTest, GamepadButtonsArriveAsTheKeyboardsKeys) {
    auto window = SdlPlatform::Create();
    ASSERT_TRUE(window);
    KeyLog log;
    engine::Input::AddKeyHandler(&log, 0);
    const std::pair<Uint8, engine::Key> buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, engine::Key::Up},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, engine::Key::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, engine::Key::Left},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, engine::Key::Right},
        {SDL_CONTROLLER_BUTTON_A, engine::Key::Enter},          {SDL_CONTROLLER_BUTTON_B, engine::Key::Escape},
        {SDL_CONTROLLER_BUTTON_START, engine::Key::Escape},
    };
    std::vector<std::pair<engine::Key, bool>> expected;
    for (auto [button, key] : buttons) {
        PushButton(button, true);
        PushButton(button, false);
        expected.emplace_back(key, true);
        expected.emplace_back(key, false);
    }
    PushButton(SDL_CONTROLLER_BUTTON_Y, true);
    window->PollEvents();
    engine::Input::Dispatch();
    EXPECT_EQ(log.keys, expected);
    engine::Input::RemoveKeyHandler(&log);
}

// Losing focus pauses the music with the game; it plays on when the focus comes back, unless it
// was not playing when the focus went.
TEST_F(SdlPlatformTest, MusicPausesWhileTheWindowHasNoFocus) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Audio::Shutdown();
    ASSERT_TRUE(engine::Audio::Init());
    auto window = SdlPlatform::Create();
    ASSERT_TRUE(window);
    engine::Audio::PlayMusic(engine::Audio::Clip("music"), 0.5f);
    ASSERT_TRUE(engine::Audio::IsMusicPlaying());
    PushFocus(false);
    window->PollEvents();
    EXPECT_TRUE(engine::Audio::IsMusicPaused());
    EXPECT_TRUE(engine::Engine::Get().ApplicationPaused());
    PushFocus(true);
    window->PollEvents();
    EXPECT_TRUE(engine::Audio::IsMusicPlaying());
    EXPECT_FALSE(engine::Engine::Get().ApplicationPaused());

    // Paused by the game before the focus went: the focus coming back does not start it.
    engine::Audio::PauseMusic();
    PushFocus(false);
    window->PollEvents();
    PushFocus(true);
    window->PollEvents();
    EXPECT_TRUE(engine::Audio::IsMusicPaused());
    engine::Audio::StopMusic();
    engine::Audio::Shutdown();
}

// A finger on a letterboxed window lands where it touches the frame: SDL's renderer already
// gives touch coordinates as fractions of the frame, so they must not be mapped again. Wide and
// tall windows (bars at the sides, bars above and below), points away from the centre.
TEST_F(SdlPlatformTest, AFingerLandsWhereItTouchesTheLetterboxedFrame) {
    struct Case {
        const char* what;
        int windowW, windowH;
        float frameX, frameY;  // where the finger is, as fractions of the 9:16 frame
    } cases[] = {
        {"wide window, upper left", 1000, 500, 0.25f, 0.25f},
        {"wide window, lower right", 1000, 500, 0.75f, 0.8f},
        {"tall window, upper left", 300, 700, 0.2f, 0.25f},
        {"tall window, lower right", 300, 700, 0.75f, 0.75f},
    };
    auto& prefs = PreferenceStore::Get();
    for (const Case& c : cases) {
        prefs.SetInt(SdlPlatform::kWidthKey, c.windowW);
        prefs.SetInt(SdlPlatform::kHeightKey, c.windowH);
        auto window = SdlPlatform::Create();
        if (!window) GTEST_SKIP() << "no window can be opened here";
        int w = 0, h = 0;
        window->WindowSize(w, h);
        if (w != c.windowW || h != c.windowH) GTEST_SKIP() << "the display is smaller than " << c.what;
        // The frame: 540x960 scaled to fit, centred.
        const float scale = std::min(float(w) / 540.f, float(h) / 960.f);
        const float frameW = 540.f * scale, frameH = 960.f * scale;
        SDL_Event finger{};
        finger.type = SDL_FINGERDOWN;
        finger.tfinger.x = ((float(w) - frameW) / 2.f + c.frameX * frameW) / float(w);
        finger.tfinger.y = ((float(h) - frameH) / 2.f + c.frameY * frameH) / float(h);
        ASSERT_EQ(SDL_PushEvent(&finger), 1);
        window->PollEvents();
        engine::Input::Dispatch();
        const engine::Vec2 at = engine::Input::PointerPosition();
        EXPECT_NEAR(at.x, c.frameX * 540.f, 2.f) << c.what;
        EXPECT_NEAR(at.y, c.frameY * 960.f, 2.f) << c.what;
        finger.type = SDL_FINGERUP;
        SDL_PushEvent(&finger);
        window->PollEvents();
        engine::Input::Dispatch();
        engine::Input::Clear();
    }
}

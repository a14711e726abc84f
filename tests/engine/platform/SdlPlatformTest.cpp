// The window under SDL's dummy video driver: it opens at the remembered size and keeps the
// full-screen choice for the next start.
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/PreferenceStore.h"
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

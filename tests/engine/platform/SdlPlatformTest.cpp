// The window under SDL's dummy video driver: it opens at the remembered size and keeps the
// full-screen choice for the next start.
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

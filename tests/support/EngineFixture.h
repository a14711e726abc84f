#pragma once
// A clean engine for every test: empty scene, no tweens or routines, clock at zero, in-memory
// preferences, English texts. Time is stepped by hand in whole 1/60 s frames.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/PreferenceStore.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"

// Keeps sound clips from being synthesised while it lives (scene tests play many), and puts
// back what was set before.
struct NoSynthesis {
    bool before = engine::Audio::SynthesisEnabled();
    NoSynthesis() { engine::Audio::SetSynthesisEnabled(false); }
    ~NoSynthesis() { engine::Audio::SetSynthesisEnabled(before); }
    NoSynthesis(const NoSynthesis&) = delete;
    NoSynthesis& operator=(const NoSynthesis&) = delete;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        engine::Localization::Get().Reset();
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::Localization::Get().Reset();
    }

    static void RunFor(float seconds) { engine::Engine::Get().RunFor(seconds); }
    static void RunFrames(int frames) { engine::Engine::Get().RunFrames(frames); }
    static double Now() { return engine::Time::unscaledTime; }
};

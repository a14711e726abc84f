#include "engine/audio/Audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/audio/AudioSynth.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already set in the environment, so the tests can also be run
        // on another one. It has to be set before Init opens the device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Audio::Shutdown();
        ASSERT_TRUE(Audio::Init()) << "the dummy driver opens a device";
    }
    void TearDown() override { Audio::Shutdown(); }
};

}  // namespace

TEST_F(AudioTest, EveryClipIsShortSoftAndStartsAndEndsSilent) {
    struct Case {
        const char* name;
        float maxSeconds;
    };
    const Case cases[] = {{"slash", 0.6f}, {"blood", 0.6f}, {"claim", 0.6f}, {"powerup", 0.8f}, {"bomb", 1.f},
                          {"hero_die", 1.2f}, {"win", 2.f}, {"lose", 1.5f}, {"click", 0.1f}, {"music", 12.f}};
    for (const Case& c : cases) {
        AudioClip* clip = Audio::Clip(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_GT(clip->Duration(), 0.02f) << c.name;
        EXPECT_LE(clip->Duration(), c.maxSeconds) << c.name;
        int peak = 0;
        for (int16_t s : clip->Samples()) peak = std::max(peak, std::abs(int(s)));
        // Integer division gives 1638, about 5% of full scale. The + 1 on the upper bound leaves
        // room for rounding.
        EXPECT_GT(peak, 32767 / 20) << c.name << " is audible";
        EXPECT_LE(peak, int(32767 * AudioSynth::kEffectPeak) + 1) << c.name << " is soft";
        // A jump from or to silence is heard as a click, so effects must begin and end within 200
        // of zero, about 0.6% of full scale. Music is judged by its loop seam instead.
        if (std::string(c.name) != "music") {
            EXPECT_LT(std::abs(int(clip->Samples().front())), 200) << c.name;
            EXPECT_LT(std::abs(int(clip->Samples().back())), 200) << c.name;
        }
    }
    // The music loops: its last and first samples join without a jump.
    const auto& m = Audio::Clip("music")->Samples();
    EXPECT_LT(std::abs(int(m.back()) - int(m.front())), 800);
}

TEST_F(AudioTest, UnknownClipWarnsAndPlaysNothing) {
    Log::Capture capture;
    EXPECT_EQ(Audio::Clip("kazoo"), nullptr);
    EXPECT_TRUE(capture.Contains("kazoo"));
    // -1 means no channel was used, so the result of Clip can be passed on without a null check.
    EXPECT_EQ(Audio::PlayEffect(nullptr), -1);
}

TEST_F(AudioTest, EffectsUseTheirOwnChannelsAndPitchResamples) {
    AudioClip* slash = Audio::Clip("slash");
    int ch = Audio::PlayEffect(slash, 0.8f, 1.f);
    ASSERT_GT(ch, Audio::kMusicChannel);
    EXPECT_TRUE(Audio::IsPlaying(ch));
    // A volume of -1 only reads the current value. MIX_MAX_VOLUME is 128, so 0.8 gives 102.4,
    // rounded to 102.
    EXPECT_EQ(Mix_Volume(ch, -1), int(std::lround(0.8f * MIX_MAX_VOLUME)));
    EXPECT_NE(Audio::PlayEffect(slash, 1.f, 1.f, Audio::kMusicChannel), Audio::kMusicChannel)
        << "an effect never takes the music channel";
    Audio::StopEffect(ch);
    EXPECT_FALSE(Audio::IsPlaying(ch));

    size_t frames = slash->FrameCount(1.f);
    // Pitch is a playback rate, so doubling it halves the frame count. The slack of 2 absorbs
    // rounding: 1001 frames at pitch 2 would be 500.5.
    EXPECT_NEAR(double(slash->FrameCount(2.f)), frames / 2.0, 2.0);
    EXPECT_NEAR(double(slash->FrameCount(0.5f)), frames * 2.0, 2.0);
    EXPECT_EQ(Audio::PlayEffect(slash, 1.f, 0.f), -1) << "a zero pitch plays nothing";
}

TEST_F(AudioTest, MusicPausesResumesAndStops) {
    Audio::PlayMusic(Audio::Clip("music"), 0.5f);
    EXPECT_TRUE(Audio::IsMusicPlaying());
    EXPECT_EQ(Mix_Volume(Audio::kMusicChannel, -1), MIX_MAX_VOLUME / 2);
    Audio::PauseMusic();
    EXPECT_TRUE(Audio::IsMusicPaused());
    // Paused must not count as playing here, unlike SDL_mixer's Mix_Playing, which still reports a
    // paused channel as playing.
    EXPECT_FALSE(Audio::IsMusicPlaying());
    Audio::ResumeMusic();
    EXPECT_TRUE(Audio::IsMusicPlaying());
    Audio::SetMusicVolume(0.25f);
    EXPECT_EQ(Mix_Volume(Audio::kMusicChannel, -1), 32);
    Audio::StopMusic();
    EXPECT_FALSE(Audio::IsMusicPlaying());
}

// Music asked for by name is made off the main thread: the call returns at once and the music
// starts on the frame after it is ready, unless it was stopped, paused or replaced meanwhile.
TEST_F(AudioTest, NamedMusicIsMadeOffTheMainThread) {
    // Waits at most 2000 rounds of 5 ms, about 10 seconds, draining main-thread work in each. The
    // last call to done() tells success from a timeout.
    auto drainUntil = [](auto done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            MainThread::Drain();
        }
        return done();
    };
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. Each acts
        // between the request and the clip being ready.
        void (*meanwhile)();
        bool plays;
        bool paused;
    } cases[] = {
        {"nothing else", [] {}, true, false},
        {"stopped", [] { Audio::StopMusic(); }, false, false},
        {"paused", [] { Audio::PauseMusic(); }, false, true},
    };
    for (const auto& c : cases) {
        // The restart forgets the clip made in the previous round. Otherwise the music would start
        // at once, as the end of this test shows.
        Audio::Shutdown();
        ASSERT_TRUE(Audio::Init());
        Audio::PlayMusic(std::string("win"), 0.5f);
        EXPECT_FALSE(Audio::IsMusicPlaying()) << c.what << ": not made on this thread";
        c.meanwhile();
        ASSERT_TRUE(drainUntil([] { return Audio::IsMade("win"); })) << c.what;
        // No Drain runs between IsMade turning true and these checks, so the choice to start or
        // hold the music must already have been made.
        EXPECT_EQ(Audio::IsMusicPlaying(), c.plays) << c.what;
        EXPECT_EQ(Audio::IsMusicPaused(), c.paused) << c.what;
    }
    Audio::StopMusic();
    Audio::PlayMusic(std::string("win"), 0.5f);
    EXPECT_TRUE(Audio::IsMusicPlaying()) << "a clip already made plays at once";
}

// A game's music ends with the game (Engine::Reset): the next game in the process hears only the
// music it asks for, neither the last game's nor paused by the last game's pause.
TEST_F(AudioTest, AGamesMusicEndsWithItsReset) {
    auto drainUntilMade = [] {
        for (int i = 0; i < 2000 && !Audio::IsMade("win"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            MainThread::Drain();
        }
        return Audio::IsMade("win");
    };
    struct Case {
        const char* what;
        void (*lastGame)();
        bool nextGameAsks;  // the next game asks for "win" after the reset
    } cases[] = {
        {"playing", [] { Audio::PlayMusic(Audio::Clip("music"), 0.5f); }, false},
        {"paused", [] {
             Audio::PlayMusic(Audio::Clip("music"), 0.5f);
             Audio::PauseMusic();
         }, true},
    };
    for (const auto& c : cases) {
        Audio::Shutdown();
        ASSERT_TRUE(Audio::Init());
        c.lastGame();
        Engine::Get().Reset();
        if (c.nextGameAsks) {
            Audio::PlayMusic(std::string("win"), 0.5f);  // made off the thread: starts once made
            ASSERT_TRUE(drainUntilMade()) << c.what;
        }
        EXPECT_EQ(Audio::IsMusicPlaying(), c.nextGameAsks) << c.what;
        EXPECT_FALSE(Audio::IsMusicPaused()) << c.what;
    }
}

// Clips prepared ahead (a scene's loading) are made on workers and taken by their first play:
// the same sound as one made on the spot, playable, and music asked for meanwhile still starts.
TEST_F(AudioTest, PreparedClipsAreTakenByTheirFirstPlay) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    for (const std::string& name : {std::string("slash"), std::string("win")}) {
        Audio::Prepare(name);
        Audio::Prepare(name);  // a second ask while it is being made changes nothing
        EXPECT_FALSE(Audio::IsMade(name)) << name << ": kept by its worker until asked for";
        EXPECT_TRUE(Audio::IsBeingMade(name)) << name;
        AudioClip* clip = Audio::Clip(name);
        ASSERT_NE(clip, nullptr) << name;
        const std::vector<float> mono = AudioSynth::Make(name, frequency);
        ASSERT_EQ(clip->Samples().size(), mono.size() * size_t(channels)) << name;
        EXPECT_EQ(clip->Samples()[mono.size() / 2 * size_t(channels)],
                  int16_t(std::lround(std::clamp(mono[mono.size() / 2], -1.f, 1.f) * 32767.f)))
            << name;
        EXPECT_GT(Audio::PlayEffect(clip), Audio::kMusicChannel) << name;
        EXPECT_EQ(Audio::Clip(name), clip) << name << ": made once";
    }
    Audio::Prepare("music");
    Audio::PlayMusic(std::string("music"), 0.5f);
    for (int i = 0; i < 2000 && !Audio::IsMusicPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        MainThread::Drain();
    }
    EXPECT_TRUE(Audio::IsMusicPlaying()) << "music prepared, then asked for by name";
    Audio::StopMusic();
    Audio::Prepare("lose");
    Audio::Shutdown();  // a clip still being made is dropped with the device
    ASSERT_TRUE(Audio::Init());
    EXPECT_FALSE(Audio::IsMade("lose"));
    EXPECT_NE(Audio::Clip("lose"), nullptr);
}

TEST(AudioFallbackTest, NoDeviceRunsSilentlyWithClipsStillThere) {
    Audio::Shutdown();
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::Capture capture;
    EXPECT_FALSE(Audio::Init());
    EXPECT_TRUE(Audio::IsSilent());
    EXPECT_FALSE(capture.Lines().empty());
    // Nothing is made ahead for a device that is not there (the battle's loading asks for all).
    Audio::Prepare("bomb");
    EXPECT_FALSE(Audio::IsBeingMade("bomb"));
    EXPECT_NE(Audio::Clip("bomb"), nullptr) << "made when asked";
    AudioClip* clip = Audio::Clip("win");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(Audio::PlayEffect(clip), -1);
    Audio::PlayMusic(Audio::Clip("music"));
    EXPECT_FALSE(Audio::IsMusicPlaying());
    Audio::Shutdown();
    if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

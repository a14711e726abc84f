#pragma once
// Sound on SDL2_mixer: one looping music channel and effect channels. No sound files ship with
// the game: every clip is synthesised when first played, or ahead of that on a worker thread
// (Prepare), never on the start-up path.
//
//   Audio::Init();                                  // no device: a warning, then silence
//   Audio::PlayEffect(Audio::Clip("slash"), 0.8f, 1.1f);
//   Audio::PlayMusic(Audio::Clip("music"), 0.5f);
//
// Clips: "slash", "blood", "claim", "powerup", "bomb", "hero_die", "win", "lose", "click",
// "music". An unknown name logs a warning and gives null; null clips play nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int frequency, int channels);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    float Duration() const;
    int Frequency() const { return frequency_; }
    int Channels() const { return channels_; }
    const std::vector<int16_t>& Samples() const { return samples_; }  // interleaved
    // The clip played at `pitch` (2 = an octave up and half as long); resampled once and kept.
    Mix_Chunk* Chunk(float pitch = 1.f);
    size_t FrameCount(float pitch = 1.f);

private:
    struct Variant {
        std::vector<int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    Variant& Pitched(float pitch);
    std::string name_;
    std::vector<int16_t> samples_;
    int frequency_, channels_;
    std::map<int, Variant> variants_;  // by pitch × 100
};

class Audio {
public:
    static constexpr int kMusicChannel = 0;
    static constexpr int kChannels = 16;

    // Opens the device and synthesises the clips. False (after a warning) when there is no
    // device: clips still exist and every call is then a silent no-op.
    static bool Init();
    static void Shutdown();
    static bool IsSilent();
    // Tools that never play sound turn synthesis off: Clip then gives null for every name.
    static void SetSynthesisEnabled(bool enabled);
    static bool SynthesisEnabled();

    // The named clip; made on the spot when nothing made it yet (waits for a worker that is
    // making it).
    static AudioClip* Clip(const std::string& name);
    // Starts making the named clip on a worker thread, unless it is made or being made; the
    // first Clip or PlayMusic for it then takes the result. Without a device it makes nothing:
    // a battle starting on a machine with no sound pays for no synthesis.
    static void Prepare(const std::string& name);
    // True once the named clip has been made (Clip makes it on the spot; PlayMusic by name on a
    // worker thread).
    static bool IsMade(const std::string& name);
    // True from Prepare (or PlayMusic by name) until a Clip or the music takes the worker's result.
    static bool IsBeingMade(const std::string& name);

    // Plays once on `channel` (1..kChannels-1) or on any free effect channel (-1). Volume 0..1,
    // pitch > 0. Returns the channel, or -1 when nothing plays.
    static int PlayEffect(AudioClip* clip, float volume = 1.f, float pitch = 1.f, int channel = -1, bool loop = false);
    static void StopEffect(int channel);
    static bool IsPlaying(int channel);

    static void PlayMusic(AudioClip* clip, float volume = 1.f, float fadeInSeconds = 0.f);
    // The named clip as music. One not made yet is synthesised on a worker thread, off the
    // start-up path, and starts when ready (on the main thread), unless other music was asked
    // for or stopped meanwhile.
    static void PlayMusic(const std::string& name, float volume = 1.f);
    static void StopMusic(float fadeOutSeconds = 0.f);
    static void PauseMusic();
    static void ResumeMusic();
    static void SetMusicVolume(float volume);
    static bool IsMusicPlaying();
    static bool IsMusicPaused();
    // Ends a game's music (Engine::Reset): stops it, forgets its pause, and music it asked for
    // by name that is still being made stays quiet. The device stays open.
    static void EndGameMusic();
};

}  // namespace engine

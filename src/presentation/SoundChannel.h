#pragma once
// One audio source of the battle's sound: a one-shot effect channel or the music channel, on
// the engine's Audio. It keeps its own state (volume, pitch, playing, paused) on the engine
// clock, so the logic reads the same headless and in a window: a one-shot keeps its channel
// busy for the clip's length, measured in real time.

#include <string>

#include "engine/Component.h"

class SoundChannel : public engine::Component {
public:
    explicit SoundChannel(bool isMusic_ = false) : isMusic(isMusic_) {}

    const bool isMusic;
    float volume = 1.f;
    float pitch = 1.f;
    std::string clip;  // music: the track
    // Length assumed for a clip the audio does not know.
    static constexpr float kUnknownClipSeconds = 0.3f;

    // Effects: mixes on top of whatever this channel already plays.
    void PlayOneShot(const std::string& clipName);
    bool IsPlaying() const;
    const std::string& LastOneShot() const { return lastOneShot; }
    int OneShotCount() const { return oneShots; }

    // Music.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPaused() const { return paused; }
    void SetVolume(float v);

private:
    double busyUntil = 0;
    std::string lastOneShot;
    int oneShots = 0;
    bool playing = false;
    bool paused = false;
};

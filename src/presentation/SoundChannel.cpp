/*
 * An effect channel works out when its sounds end from their length, while the music channel
 * relies on its playing and paused flags. Play, Stop, Pause and UnPause do nothing on an effect
 * channel.
 */
#include "presentation/SoundChannel.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/audio/Audio.h"

using engine::Audio;

void SoundChannel::PlayOneShot(const std::string& clipName) {
    engine::AudioClip* c = Audio::Clip(clipName);
    float seconds = c ? c->Duration() : kUnknownClipSeconds;
    // A 3 s clip at pitch 1.5 lasts 2 s; a pitch of 0 or less keeps the plain length.
    if (pitch > 0.f) seconds /= pitch;
    // The maximum stops a short sound from cutting the busy time of a longer one.
    busyUntil = std::max(busyUntil, engine::Time::unscaledTime + seconds);
    lastOneShot = clipName;
    ++oneShots;
    Audio::PlayEffect(c, volume, pitch);
}

bool SoundChannel::IsPlaying() const {
    if (isMusic) return playing && !paused;
    return engine::Time::unscaledTime < busyUntil;
}

void SoundChannel::Play() {
    if (!isMusic) return;
    playing = true;
    paused = false;
    Audio::PlayMusic(clip, volume);
}

void SoundChannel::Stop() {
    if (!isMusic) return;
    playing = false;
    paused = false;
    Audio::StopMusic();
}

// Pausing a stopped channel changes nothing; unpausing it leaves it silent.
void SoundChannel::Pause() {
    if (!isMusic || !playing) return;
    paused = true;
    Audio::PauseMusic();
}

void SoundChannel::UnPause() {
    if (!isMusic || !paused) return;
    paused = false;
    Audio::ResumeMusic();
}

void SoundChannel::SetVolume(float v) {
    volume = std::clamp(v, 0.f, 1.f);
    if (isMusic) Audio::SetMusicVolume(volume);
}

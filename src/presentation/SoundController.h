#pragma once
// The battle's sound: one music channel, two one-shot effect channels, the music and effects
// switches persisted under "BGM" and "SFX" (1 on, 0 off), and the music pause around the
// moments that need silence.

#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "foundation/Singleton.h"

class DelayFunctionHelper;
class SoundChannel;

class SoundController : public Singleton<SoundController> {
public:
    // Clips are named synthesised sounds of the engine's audio.
    using AudioClip = std::string;

    // Made as children when the scene sets none; the music channel starts with `music`.

    engine::Ref<SoundChannel> EffectsSource;
    engine::Ref<SoundChannel> BackUpEffectSource;
    engine::Ref<SoundChannel> MusicSource;

    float maximuBGMVolume = 0.25f;
    AudioClip winSound = "win";
    AudioClip loseSound = "lose";
    AudioClip slashAttack = "slash";
    AudioClip collectBlood = "blood";
    AudioClip claimWeapon = "claim";
    AudioClip mcDie = "hero_die";
    AudioClip addStrength = "powerup";
    AudioClip bombExplode = "bomb";
    AudioClip music = "music";

    bool isBGMOn = true;
    bool isSFXOn = true;

    static constexpr const char* kBGMKey = "BGM";
    static constexpr const char* kSFXKey = "SFX";
    static constexpr float kResumeDelay = 1.5f;
    static constexpr float kFadeDuration = 1.f;

    void Awake() override;
    void Start() override;

    void Play(const AudioClip& clip, bool pauseBGM = false, float volume = 1.f, float pitch = 1.f);
    void PlayWinSound();
    void PlayLoseSound();
    void PlaySlashAttack();
    void PlayBombExplode();
    void PlayerCollectBlood();
    void PlayClaimWeapon();
    void PlayMCDie();
    void PlayAddStrength();

    void PlayBGM(const AudioClip& clip, bool skipFade = false);
    void PlayBGM();
    void PlayMusic(const AudioClip& clip);
    void StopBGM();
    void PauseBGM();
    void ResumeBGM();
    void SwitchBGM();
    void SwitchSFX();
    void Mute();
    void UnMute();

private:
    void FadeMusicTo(float volume, float seconds, std::function<void()> done = nullptr);
    engine::Ref<DelayFunctionHelper> delayHelper;
    engine::TweenHandle fadeTween;
};

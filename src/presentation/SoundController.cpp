/*
 * Routes effects to one of two one-shot channels and drives a single music channel, whose volume
 * changes go through one shared fade tween. Awake creates the channels and Start then applies the
 * stored switches, so the music may start briefly before it is stopped. Delayed and faded steps
 * hold Refs and recheck them, since the controller or a channel may be gone by then.
 */
#include "presentation/SoundController.h"

#include "engine/Node.h"
#include "foundation/DelayFunctionHelper.h"
#include "foundation/PPrefWrapper.h"
#include "presentation/SoundChannel.h"

using engine::Node;
using engine::Ref;

namespace {

SoundChannel* MakeChannel(Node* parent, const char* name, bool music) {
    return Node::Create(name, parent)->AddComponent<SoundChannel>(music);
}

}  // namespace

void SoundController::Awake() {
    Singleton<SoundController>::Awake();
    // A channel already set by the scene is kept; only empty slots are filled.
    if (!EffectsSource.Get()) EffectsSource = MakeChannel(GetNode(), "EffectsSource", false);
    if (!BackUpEffectSource.Get()) BackUpEffectSource = MakeChannel(GetNode(), "BackUpEffectSource", false);
    if (!MusicSource.Get()) {
        SoundChannel* m = MakeChannel(GetNode(), "MusicSource", true);
        MusicSource = m;
        // The scene's music channel plays its track from the start.
        m->clip = music;
        m->volume = maximuBGMVolume;
        m->Play();
    }
}

void SoundController::Start() {
    // If either key is missing both are written as on, which also overwrites the one that existed.
    if (!PPrefWrapper::HasKey(kBGMKey) || !PPrefWrapper::HasKey(kSFXKey)) {
        PPrefWrapper::SetInt(kBGMKey, 1);
        PPrefWrapper::SetInt(kSFXKey, 1);
    }
    isBGMOn = PPrefWrapper::GetInt(kBGMKey) == 1;
    isSFXOn = PPrefWrapper::GetInt(kSFXKey) == 1;
    if (!isBGMOn)
        if (auto* m = MusicSource.Get()) m->Stop();
    delayHelper = GetNode()->AddComponent<DelayFunctionHelper>();
}

void SoundController::FadeMusicTo(float target, float seconds, std::function<void()> done) {
    SoundChannel* m = MusicSource.Get();
    // One fade at a time: two would write competing volumes to the same channel.
    fadeTween.Kill();
    if (!m) return;
    Ref<SoundChannel> ref(m);
    fadeTween = engine::Tween::Value(m->volume, target, seconds,
                                     [ref](float v) {
                                         if (auto* c = ref.Get()) c->SetVolume(v);
                                     })
                    .SetTarget(m)
                    .OnComplete(std::move(done));
}

void SoundController::Play(const AudioClip& clip, bool pauseBGM, float volume, float pitch) {
    // With effects off the method ends here, so pauseBGM does not pause the music either.
    if (!isSFXOn) return;
    SoundChannel* channel = EffectsSource.Get();
    // The backup takes over when the main channel is busy, and mixes if it is busy too. Without a
    // backup the main channel is used regardless.
    if (!channel || channel->IsPlaying())
        if (auto* backup = BackUpEffectSource.Get()) channel = backup;
    if (channel) {
        // PlayOneShot reads volume and pitch from the channel, so both are set first.
        channel->volume = volume;
        channel->pitch = pitch;
        channel->PlayOneShot(clip);
    }
    if (!pauseBGM) return;
    if (auto* m = MusicSource.Get()) m->Pause();
    Ref<SoundController> self(this);
    auto resume = [self] {
        SoundController* s = self.Get();
        if (!s) return;
        SoundChannel* m = s->MusicSource.Get();
        if (!m) return;
        // Acts only on a paused channel, so music stopped in the meantime stays silent. Otherwise
        // it returns at volume 0 and climbs to maximuBGMVolume over kFadeDuration.
        m->UnPause();
        m->SetVolume(0.f);
        s->FadeMusicTo(s->maximuBGMVolume, kFadeDuration);
    };
    // The helper is added in Start; a call before that falls back to a plain delayed tween.
    if (auto* helper = delayHelper.Get())
        helper->delayFunction(resume, kResumeDelay);
    else
        engine::Tween::DelayedCall(kResumeDelay, resume, /*ignoreTimeScale=*/false);
}

void SoundController::PlayWinSound() { Play(winSound, false, 0.3f); }
// The only one of these shortcuts that pauses the music.
void SoundController::PlayLoseSound() { Play(loseSound, true, 0.1f); }
void SoundController::PlaySlashAttack() { Play(slashAttack, false, 0.05f); }
void SoundController::PlayBombExplode() { Play(bombExplode, false, 0.05f); }
void SoundController::PlayerCollectBlood() { Play(collectBlood, false, 0.1f); }
void SoundController::PlayClaimWeapon() { Play(claimWeapon, false, 0.1f); }
void SoundController::PlayMCDie() { Play(mcDie, false, 0.1f); }
void SoundController::PlayAddStrength() { Play(addStrength, false, 0.3f); }

void SoundController::PlayBGM(const AudioClip& clip, bool skipFade) {
    Ref<SoundController> self(this);
    auto change = [self, clip] {
        SoundController* s = self.Get();
        if (!s) return;
        SoundChannel* m = s->MusicSource.Get();
        if (!m) return;
        // The fade-out has left the volume at 0, and Play passes on the channel's volume, so it is
        // restored first.
        m->SetVolume(s->maximuBGMVolume);
        m->clip = clip;
        // The clip is stored even with music off, so SwitchBGM later starts the new track.
        if (s->isBGMOn) m->Play();
    };
    if (skipFade) {
        // A fade still running would overwrite the volume that change sets.
        fadeTween.Kill();
        change();
        return;
    }
    FadeMusicTo(0.f, kFadeDuration, change);
}

void SoundController::PlayBGM() {
    if (auto* m = MusicSource.Get()) m->Play();
}

void SoundController::PlayMusic(const AudioClip& clip) {
    if (auto* m = MusicSource.Get()) {
        m->clip = clip;
        m->Play();
    }
}

void SoundController::StopBGM() {
    if (auto* m = MusicSource.Get()) m->Stop();
}

void SoundController::PauseBGM() {
    if (!isBGMOn) return;
    if (auto* m = MusicSource.Get()) m->Pause();
}

void SoundController::ResumeBGM() {
    if (!isBGMOn) return;
    if (auto* m = MusicSource.Get()) m->UnPause();
}

void SoundController::SwitchBGM() {
    if (isBGMOn) {
        isBGMOn = false;
        PPrefWrapper::SetInt(kBGMKey, 0);
        StopBGM();
    } else {
        isBGMOn = true;
        PPrefWrapper::SetInt(kBGMKey, 1);
        PlayBGM();
    }
}

void SoundController::SwitchSFX() {
    isSFXOn = !isSFXOn;
    // Affects the next Play; a sound already started is not stopped.
    PPrefWrapper::SetInt(kSFXKey, isSFXOn ? 1 : 0);
}

// The flags change in memory only, so the stored switches stay as they were for the next Start.
void SoundController::Mute() {
    StopBGM();
    isBGMOn = false;
    isSFXOn = false;
}

void SoundController::UnMute() {
    PlayBGM();
    isBGMOn = true;
    isSFXOn = true;
}

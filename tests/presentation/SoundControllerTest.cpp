/*
 * Checks SoundController's stored music and effects switches, its choice between two effect
 * channels and its timed changes to the music. Each test builds a controller with Make, drives it
 * through its public calls and reads the state of its channels. The switches live in the BGM and
 * SFX preferences, which are read when the component starts, so a test that needs one off from the
 * beginning has to store it before Make.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "foundation/PPrefWrapper.h"
#include "presentation/SoundChannel.h"
#include "presentation/SoundController.h"
#include "support/EngineFixture.h"

using engine::Node;

namespace {

class SoundControllerTest : public EngineTest {
protected:
    SoundController* Make() {
        sound = Node::Create("Sound")->AddComponent<SoundController>();
        // The first frame lets the component start; without it the preferences would not have been
        // read yet.
        RunFrames(1);
        return sound;
    }
    SoundChannel* Music() { return sound->MusicSource.Get(); }
    SoundController* sound = nullptr;
};

TEST_F(SoundControllerTest, AFirstStartStoresBothSwitchesOnAndPlaysMusic) {
    Make();
    EXPECT_EQ(PPrefWrapper::GetInt("BGM", -1), 1);
    EXPECT_EQ(PPrefWrapper::GetInt("SFX", -1), 1);
    EXPECT_TRUE(sound->isBGMOn);
    EXPECT_TRUE(sound->isSFXOn);
    EXPECT_TRUE(Music()->IsPlaying());
}

TEST_F(SoundControllerTest, StoredSwitchesAreReadAtStart) {
    // When either key is absent both switches come up on, whatever the other one holds: 0 for BGM
    // with no SFX still plays music.
    struct Case {
        int bgm, sfx;  // -1: absent
        bool music, effects;
    } cases[] = {{0, 1, false, true}, {1, 0, true, false}, {0, -1, true, true}, {-1, 0, true, true}};
    for (const Case& c : cases) {
        // The store outlasts the controller, so the values of the previous case are wiped first.
        engine::PreferenceStore::Get().DeleteAll();
        if (c.bgm >= 0) PPrefWrapper::SetInt("BGM", c.bgm);
        if (c.sfx >= 0) PPrefWrapper::SetInt("SFX", c.sfx);
        Make();
        EXPECT_EQ(sound->isBGMOn, c.music) << c.bgm << "/" << c.sfx;
        EXPECT_EQ(sound->isSFXOn, c.effects) << c.bgm << "/" << c.sfx;
        EXPECT_EQ(Music()->IsPlaying(), c.music) << c.bgm << "/" << c.sfx;
        Node::Destroy(sound->GetNode());
        RunFrames(1);
    }
}

TEST_F(SoundControllerTest, WithMusicOffPauseAndResumeDoNothing) {
    PPrefWrapper::SetInt("BGM", 0);
    PPrefWrapper::SetInt("SFX", 1);
    Make();
    sound->PauseBGM();
    EXPECT_FALSE(Music()->IsPaused());
    sound->ResumeBGM();
    EXPECT_FALSE(Music()->IsPlaying());
}

TEST_F(SoundControllerTest, TheLoseSoundPausesMusicThenResumesFromSilence) {
    Make();
    sound->PlayLoseSound();
    EXPECT_EQ(sound->EffectsSource->LastOneShot(), "lose");
    EXPECT_FLOAT_EQ(sound->EffectsSource->volume, 0.1f);
    EXPECT_TRUE(Music()->IsPaused());
    // The resume is due about 1.5 s after the sound: still paused at 1.45 s, playing at 1.55 s.
    // The fade from 0 to 0.25 then takes about a second, so at 2.15 s the volume is in between and
    // at 2.6 s it is full.
    RunFor(1.45f);
    EXPECT_TRUE(Music()->IsPaused());
    RunFor(0.1f);
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_LT(Music()->volume, 0.1f) << "fading in from 0";
    RunFor(0.6f);
    EXPECT_GT(Music()->volume, 0.1f);
    EXPECT_LT(Music()->volume, 0.25f);
    RunFor(0.45f);
    EXPECT_FLOAT_EQ(Music()->volume, 0.25f);
}

TEST_F(SoundControllerTest, MusicSwitchedOffWhileALossResumeWaitsStaysSilent) {
    Make();
    sound->PlayLoseSound();
    sound->SwitchBGM();
    // Outlasts both the wait and the fade, so a resume that ignored the switch would show up here.
    RunFor(3.f);
    EXPECT_FALSE(Music()->IsPlaying());
}

TEST_F(SoundControllerTest, TwoEffectsInOneFrameUseBothChannels) {
    Make();
    sound->PlaySlashAttack();
    sound->PlayerCollectBlood();
    EXPECT_EQ(sound->EffectsSource->LastOneShot(), "slash");
    EXPECT_FLOAT_EQ(sound->EffectsSource->volume, 0.05f);
    EXPECT_EQ(sound->BackUpEffectSource->LastOneShot(), "blood");
    EXPECT_FLOAT_EQ(sound->BackUpEffectSource->volume, 0.1f);
    sound->PlayWinSound();
    EXPECT_EQ(sound->BackUpEffectSource->LastOneShot(), "win") << "both busy: the second channel mixes it in";
    RunFor(5.f);
    sound->PlayClaimWeapon();
    EXPECT_EQ(sound->EffectsSource->LastOneShot(), "claim") << "the first channel is free again";
}

TEST_F(SoundControllerTest, TheSettingsButtonOnceFromDefaultsSilencesEverything) {
    Make();
    sound->SwitchBGM();
    sound->SwitchSFX();
    EXPECT_EQ(PPrefWrapper::GetInt("BGM", -1), 0);
    EXPECT_EQ(PPrefWrapper::GetInt("SFX", -1), 0);
    EXPECT_FALSE(Music()->IsPlaying());
    // Counts both channels together, since the effect could have gone to either one.
    int before = sound->EffectsSource->OneShotCount() + sound->BackUpEffectSource->OneShotCount();
    sound->PlaySlashAttack();
    EXPECT_EQ(sound->EffectsSource->OneShotCount() + sound->BackUpEffectSource->OneShotCount(), before);

    sound->SwitchBGM();
    sound->SwitchSFX();
    EXPECT_EQ(PPrefWrapper::GetInt("BGM", -1), 1);
    EXPECT_EQ(PPrefWrapper::GetInt("SFX", -1), 1);
    EXPECT_TRUE(Music()->IsPlaying());
}

TEST_F(SoundControllerTest, ChangingTheMusicFadesOutFirstUnlessSkipped) {
    Make();
    sound->PlayBGM("win");
    // At half a second the old clip is still fading; just after one second the new one plays at
    // full volume. With true as second argument the clip changes within the call, before another
    // frame has run.
    RunFor(0.5f);
    EXPECT_EQ(Music()->clip, "music");
    EXPECT_LT(Music()->volume, 0.25f);
    RunFor(0.55f);
    EXPECT_EQ(Music()->clip, "win");
    EXPECT_FLOAT_EQ(Music()->volume, 0.25f);
    sound->PlayBGM("music", true);
    EXPECT_EQ(Music()->clip, "music");
}

}  // namespace

#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <future>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/MainThread.h"
#include "engine/SharedLibrary.h"
#include "engine/Threads.h"
#include "engine/audio/AudioSynth.h"

namespace engine {

// --- the mixer library -------------------------------------------------------------------

namespace {

// SDL2_mixer's calls the game makes. The library (and the sixty-odd libraries it brings) is
// loaded when a device is first opened, so a tool that never sounds never binds it.
#define SS_MIXER_CALLS(X)                                                                        \
    X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(ReserveChannels) X(QuickLoad_RAW) \
    X(FreeChunk) X(PlayChannel) X(FadeInChannel) X(Volume) X(HaltChannel) X(FadeOutChannel) X(Pause) \
    X(Resume) X(Paused) X(Playing)

struct MixerCalls {
#define SS_MIXER_MEMBER(name) decltype(&Mix_##name) name = nullptr;
    SS_MIXER_CALLS(SS_MIXER_MEMBER)
#undef SS_MIXER_MEMBER
};

constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

// The mixer's calls; null, after one warning naming the library, when it cannot be loaded.
const MixerCalls* Mixer() {
    static const MixerCalls* const calls = []() -> const MixerCalls* {
        static MixerCalls c;
#ifdef __EMSCRIPTEN__  // the browser build links the mixer in
#define SS_MIXER_BIND(name) c.name = &Mix_##name;
        SS_MIXER_CALLS(SS_MIXER_BIND)
#undef SS_MIXER_BIND
        return &c;
#else
        static SharedLibrary library(kMixerSoname);
        bool bound = library.Loaded();
#define SS_MIXER_BIND(name) bound = bound && library.Bind(c.name, "Mix_" #name);
        SS_MIXER_CALLS(SS_MIXER_BIND)
#undef SS_MIXER_BIND
        if (bound) return &c;
        Log::Warning("No sound mixer ({}); the game runs silently", library.Error());
        return nullptr;
#endif
    }();
    return calls;
}

// The mixer once a device is open (every caller below checks that first).
const MixerCalls& Mix() { return *Mixer(); }

}  // namespace

// --- clip --------------------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int frequency, int channels)
    : name_(std::move(name)), samples_(std::move(samples)), frequency_(frequency), channels_(std::max(channels, 1)) {}

AudioClip::~AudioClip() {
    for (auto& [key, v] : variants_)
        if (v.chunk) Mix().FreeChunk(v.chunk);  // the sample memory is ours, not the chunk's
}

// Samples are interleaved, so dividing by the channel count gives frames: 88200 stereo samples at
// 44100 Hz last one second.
float AudioClip::Duration() const { return float(samples_.size() / size_t(channels_)) / float(frequency_); }

// Returns the samples for a pitch, resampling on first use. The reference stays valid while other
// pitches are added, because std::map does not move its nodes.
AudioClip::Variant& AudioClip::Pitched(float pitch) {
    // Pitch is rounded to hundredths and held to 0.1..4, so 1.104 and 1.1 share key 110 and the
    // cache has a bounded number of entries.
    int key = std::clamp(int(std::lround(pitch * 100.f)), 10, 400);
    auto it = variants_.find(key);
    if (it != variants_.end()) return it->second;
    Variant& v = variants_[key];
    if (key == 100) {
        v.samples = samples_;
    } else {
        // Linear resampling: reading `step` source frames per output frame raises the pitch.
        const float step = float(key) / 100.f;
        const size_t frames = samples_.size() / size_t(channels_);
        // Pitch 2 gives step 2, so 1000 source frames become 500. An empty clip gives 0 here, so
        // the loop with its frames - 1 never runs.
        const size_t out = size_t(float(frames) / step);
        v.samples.resize(out * size_t(channels_));
        for (size_t i = 0; i < out; ++i) {
            float src = float(i) * step;
            // Both neighbours are held to the last frame, so interpolation near the end cannot
            // read past the source.
            size_t a = std::min(size_t(src), frames - 1), b = std::min(a + 1, frames - 1);
            float f = src - float(a);
            for (int c = 0; c < channels_; ++c) {
                float s = float(samples_[a * size_t(channels_) + size_t(c)]) * (1 - f) +
                          float(samples_[b * size_t(channels_) + size_t(c)]) * f;
                v.samples[i * size_t(channels_) + size_t(c)] = int16_t(std::lround(s));
            }
        }
    }
    return v;
}

size_t AudioClip::FrameCount(float pitch) { return Pitched(pitch).samples.size() / size_t(channels_); }

Mix_Chunk* AudioClip::Chunk(float pitch) {
    Variant& v = Pitched(pitch);
    if (!v.chunk && !v.samples.empty() && Mixer())
        v.chunk = Mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(v.samples.data()), Uint32(v.samples.size() * sizeof(int16_t)));
    return v.chunk;
}

// --- mixer ---------------------------------------------------------------------------------

namespace {

struct State {
    bool initialised = false;
    bool open = false;
    std::map<std::string, std::unique_ptr<AudioClip>> clips;  // made on first use
    int frequency = 44100;
    int channels = 2;
    bool synthesis = true;
    float musicVolume = 1.f;
    uint64_t musicRequest = 0;  // the latest music asked for; a late clip for an older one stays quiet
    // Raised by Shutdown, so a callback posted before it does nothing even if the device has been
    // opened again.
    uint64_t session = 0;       // Init to Shutdown
    bool musicPaused = false;
    // Clips being synthesised off the main thread (Prepare, named music); stored on the main
    // thread by whoever needs them first.
    std::map<std::string, std::shared_future<std::vector<float>>> pending;
    std::vector<std::future<void>> makers;  // named music waiting for its clip
};

State& S() {
    static State s;
    return s;
}

// Maps 0..1 to the mixer's 0..128, so 0.5 becomes 64; values outside the range are clamped first.
int ToMixVolume(float v) { return int(std::lround(Clamp01(v) * MIX_MAX_VOLUME)); }

}  // namespace

bool Audio::Init() {
    State& s = S();
    if (s.initialised) return s.open;
    s.initialised = true;
    int frequency = 44100, channels = 2;
    if (!Mixer()) {
        // Mixer() said why, once.
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("No audio ({}); the game runs silently", SDL_GetError());
    } else if (Mix().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning("No audio device ({}); the game runs silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        s.open = true;
        Uint16 format = 0;
        Mix().QuerySpec(&frequency, &format, &channels);
        Mix().AllocateChannels(kChannels);
        Mix().ReserveChannels(1);  // channel 0 is the music's
    }
    // Clips are synthesised when first asked for: a tool that plays nothing pays nothing.
    s.frequency = frequency;
    s.channels = channels;
    return s.open;
}

namespace {
// Turns mono floats into 16-bit frames with the same value on each channel, and gives the clip to
// the map. A sample of 0.35 becomes 11468. Empty input, which is what an unknown name yields,
// stores nothing.
AudioClip* Store(State& s, const std::string& name, const std::vector<float>& mono) {
    if (mono.empty()) return nullptr;
    const size_t channels = size_t(s.channels);
    std::vector<int16_t> pcm(mono.size() * channels);
    for (size_t i = 0; i < mono.size(); ++i) {
        int16_t v = int16_t(std::lround(std::clamp(mono[i], -1.f, 1.f) * 32767.f));
        for (size_t c = 0; c < channels; ++c) pcm[i * channels + c] = v;
    }
    auto clip = std::make_unique<AudioClip>(name, std::move(pcm), s.frequency, s.channels);
    AudioClip* raw = clip.get();
    s.clips[name] = std::move(clip);
    return raw;
}

AudioClip* Synthesise(State& s, const std::string& name) { return Store(s, name, AudioSynth::Make(name, s.frequency)); }

// The clip's synthesis on a worker thread, started unless one is running already.
std::shared_future<std::vector<float>> StartMaking(State& s, const std::string& name) {
    if (auto it = s.pending.find(name); it != s.pending.end()) return it->second;
    auto made = std::async(kWorkerLaunch, [name, frequency = s.frequency] { return AudioSynth::Make(name, frequency); }).share();
    s.pending.emplace(name, made);
    return made;
}

// Stores a clip made by a worker, waiting for it when it is not done yet. Null when none is
// being made or the name is unknown.
AudioClip* Collect(State& s, const std::string& name) {
    auto it = s.pending.find(name);
    if (it == s.pending.end()) return nullptr;
    // The samples are copied out before the erase, which may drop the last reference to the
    // worker's result.
    std::vector<float> mono = it->second.get();
    s.pending.erase(it);
    return Store(s, name, mono);
}

// Makers wait on the pending futures, so both kinds are finished once this returns. Results not
// yet collected are discarded.
void WaitForWorkers(State& s) {
    for (auto& maker : s.makers) maker.wait();
    s.makers.clear();
    for (auto& [name, made] : s.pending) made.wait();
    s.pending.clear();
}
}  // namespace

void Audio::Shutdown() {
    State& s = S();
    WaitForWorkers(s);
    ++s.session;
    s.musicPaused = false;  // a pause does not outlive the device
    if (s.open) {
        Mix().HaltChannel(-1);
        s.clips.clear();  // chunks go before the device
        Mix().CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.clips.clear();
    s.open = false;
    s.initialised = false;
}

bool Audio::IsSilent() { return !S().open; }

void Audio::SetSynthesisEnabled(bool enabled) { S().synthesis = enabled; }
bool Audio::SynthesisEnabled() { return S().synthesis; }

AudioClip* Audio::Clip(const std::string& name) {
    State& s = S();
    // Checked before Init, so a tool with synthesis off never opens the device.
    if (!s.synthesis) return nullptr;  // a silent tool: no device, no clips
    if (!s.initialised) Init();
    auto it = s.clips.find(name);
    if (it != s.clips.end()) return it->second.get();
    const bool wasPending = s.pending.count(name) > 0;
    // A pending name is collected even if its result turns out empty, since making it again would
    // give the same.
    if (AudioClip* made = wasPending ? Collect(s, name) : Synthesise(s, name)) return made;
    Log::Warning("Unknown sound \"{}\"", name);
    return nullptr;
}

void Audio::Prepare(const std::string& name) {
    State& s = S();
    if (!s.synthesis) return;
    if (!s.initialised) Init();
    // Silent: nothing would be heard, so nothing is made ahead (Clip still makes one when asked).
    if (!s.open) return;
    if (s.clips.count(name) == 0) StartMaking(s, name);
}

bool Audio::IsMade(const std::string& name) { return S().clips.count(name) > 0; }
bool Audio::IsBeingMade(const std::string& name) { return S().pending.count(name) > 0; }

int Audio::PlayEffect(AudioClip* clip, float volume, float pitch, int channel, bool loop) {
    if (!clip || !S().open || volume <= 0.f || !(pitch > 0.f)) return -1;
    if (channel == kMusicChannel || channel >= kChannels) channel = -1;
    Mix_Chunk* chunk = clip->Chunk(pitch);
    if (!chunk) return -1;
    int played = Mix().PlayChannel(channel, chunk, loop ? -1 : 0);
    if (played < 0) return -1;  // every channel busy: drop this one
    Mix().Volume(played, ToMixVolume(volume));
    return played;
}

void Audio::StopEffect(int channel) {
    if (S().open && channel > kMusicChannel && channel < kChannels) Mix().HaltChannel(channel);
}

bool Audio::IsPlaying(int channel) {
    return S().open && channel >= 0 && channel < kChannels && Mix().Playing(channel) != 0;
}

void Audio::PlayMusic(AudioClip* clip, float volume, float fadeInSeconds) {
    State& s = S();
    ++s.musicRequest;
    if (!clip || !s.open) return;
    s.musicVolume = Clamp01(volume);
    Mix().Volume(kMusicChannel, ToMixVolume(s.musicVolume));
    if (fadeInSeconds > 0)
        Mix().FadeInChannel(kMusicChannel, clip->Chunk(), -1, int(fadeInSeconds * 1000));
    else
        Mix().PlayChannel(kMusicChannel, clip->Chunk(), -1);
}

void Audio::PlayMusic(const std::string& name, float volume) {
    State& s = S();
    if (!s.synthesis) return;
    if (!s.initialised) Init();
    const uint64_t request = ++s.musicRequest;
    if (auto it = s.clips.find(name); it != s.clips.end()) return PlayMusic(it->second.get(), volume);
    if (!s.open) return;  // silent: nothing would be heard
    std::erase_if(s.makers, [](auto& m) { return m.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const uint64_t session = s.session;
    std::shared_future<std::vector<float>> made = StartMaking(s, name);
    auto startWhenMade = [name, volume, request, session, made] {
        made.wait();
        MainThread::Post([name, volume, request, session] {
            State& st = S();
            if (st.session != session || !st.open) return;  // shut down meanwhile
            auto it = st.clips.find(name);
            AudioClip* clip = it != st.clips.end() ? it->second.get() : Collect(st, name);
            if (!clip || request != st.musicRequest) return;
            PlayMusic(clip, volume);
            if (st.musicPaused) Mix().Pause(kMusicChannel);  // paused while it was being made
        });
    };
    // Without threads the music is made now and starts on the next frame.
    if constexpr (kHasThreads) s.makers.push_back(std::async(std::launch::async, std::move(startWhenMade)));
    else startWhenMade();
}

void Audio::StopMusic(float fadeOutSeconds) {
    State& s = S();
    ++s.musicRequest;
    if (!s.open) return;
    if (fadeOutSeconds > 0)
        Mix().FadeOutChannel(kMusicChannel, int(fadeOutSeconds * 1000));
    else
        Mix().HaltChannel(kMusicChannel);
}

void Audio::PauseMusic() {
    S().musicPaused = true;
    if (S().open) Mix().Pause(kMusicChannel);
}

void Audio::ResumeMusic() {
    S().musicPaused = false;
    if (S().open) Mix().Resume(kMusicChannel);
}

void Audio::SetMusicVolume(float volume) {
    State& s = S();
    s.musicVolume = Clamp01(volume);
    if (s.open) Mix().Volume(kMusicChannel, ToMixVolume(s.musicVolume));
}

void Audio::EndGameMusic() {
    StopMusic();
    S().musicPaused = false;
}

bool Audio::IsMusicPlaying() { return S().open && Mix().Playing(kMusicChannel) != 0 && Mix().Paused(kMusicChannel) == 0; }

bool Audio::IsMusicPaused() { return S().open && Mix().Playing(kMusicChannel) != 0 && Mix().Paused(kMusicChannel) != 0; }

}  // namespace engine

/*
 * Builds each sound as mono float samples from a recipe chosen by name. Make sizes a Buffer, Tone
 * and Hiss add enveloped layers into it, and Finish scales the sum to a peak and fades its ends.
 * Music does its own scaling because it must loop. The noise starts from fixed seeds and calls
 * share no changing state, so a name and rate give the same samples every time and several workers
 * can call Make at once.
 */
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr float kTau = 6.28318530718f;

// Times are in seconds and become sample indexes by truncation; negative ones count as 0. At can
// give an index past the end, so writers check the bounds themselves.
struct Buffer {
    int rate;
    std::vector<float> data;
    Buffer(int r, float seconds) : rate(r), data(size_t(std::max(0.f, seconds) * float(r)), 0.f) {}
    size_t At(float t) const { return size_t(std::max(0.f, t) * float(rate)); }
};

// Deterministic white noise.
struct Noise {
    uint32_t state = 0x12345678u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in this kind of generator. The remaining 24
        // fit a float exactly and map 0..2^24-1 to -1 up to just under 1.
        return float(state >> 8) / float(1u << 23) - 1.f;
    }
};

// Percussive envelope: linear attack, exponential decay to silence at `length`.
float Env(float t, float attack, float length, float sharpness = 5.f) {
    if (t < 0 || t >= length) return 0.f;
    if (t < attack) return t / attack;
    // With attack 0.1, length 1.1 and sharpness 5, t = 0.6 gives x = 0.5 and a level of about
    // 0.04. The max avoids a division by zero when attack equals length.
    float x = (t - attack) / std::max(length - attack, 1e-4f);
    return std::exp(-sharpness * x) * (1.f - x);  // reaches exactly 0 at the end
}

enum class Wave { Sine, Triangle, Bell };

float Osc(Wave w, float phase) {
    switch (w) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Triangle: {
            float p = std::fmod(phase / kTau, 1.f);
            // Runs from 1 at phase 0 down to -1 at half a cycle and back. It starts at its peak,
            // so the envelope's attack is what prevents a click.
            return 4.f * std::fabs(p - 0.5f) - 1.f;
        }
        // The overtones are not whole multiples of the base, which gives the metallic ring. The
        // sum can exceed 1, so levels are settled only at the final scaling.
        case Wave::Bell: return std::sin(phase) + 0.35f * std::sin(phase * 2.76f) + 0.15f * std::sin(phase * 5.4f);
    }
    return 0.f;
}

// A note from `start` lasting `length`, gliding from f0 to f1.
void Tone(Buffer& b, float start, float length, float f0, float f1, float gain, Wave wave = Wave::Sine,
          float attack = 0.005f, float sharpness = 5.f) {
    float phase = 0;
    size_t s0 = b.At(start), n = size_t(length * float(b.rate));
    // A note that runs past the buffer is cut off there. A zero length gives n = 0, so t / length
    // is never evaluated.
    for (size_t i = 0; i < n && s0 + i < b.data.size(); ++i) {
        float t = float(i) / float(b.rate);
        float f = f0 + (f1 - f0) * (t / length);
        // Phase is accumulated step by step, so a glide stays continuous and each sample advances
        // at the current frequency: 140 to 55 Hz passes 97.5 halfway.
        phase += kTau * f / float(b.rate);
        b.data[s0 + i] += gain * Env(t, attack, length, sharpness) * Osc(wave, phase);
    }
}

// Noise through a one-pole low-pass whose cutoff moves from c0 to c1 Hz.
void Hiss(Buffer& b, float start, float length, float c0, float c1, float gain, float attack, float sharpness,
          uint32_t seed = 1) {
    Noise noise;
    // Each seed gives another noise sequence, so layered hisses do not simply repeat one another.
    noise.state ^= seed * 2654435761u;
    float y = 0;
    size_t s0 = b.At(start), n = size_t(length * float(b.rate));
    for (size_t i = 0; i < n && s0 + i < b.data.size(); ++i) {
        float t = float(i) / float(b.rate);
        float cutoff = c0 + (c1 - c0) * (t / length);
        // Converts the cutoff to a smoothing factor: 1000 Hz at a rate of 44100 gives k of about
        // 0.13. A higher cutoff brings k nearer 1, so y follows the noise more closely.
        float k = 1.f - std::exp(-kTau * cutoff / float(b.rate));
        y += k * (noise.Next() - y);
        b.data[s0 + i] += gain * Env(t, attack, length, sharpness) * y;
    }
}

// Scales the loudest sample to peak, then fades the ends, so gains inside a recipe only matter
// relative to each other. A nearly silent buffer is left unscaled to avoid dividing by zero.
std::vector<float> Finish(Buffer& b, float peak) {
    float top = 0;
    for (float v : b.data) top = std::max(top, std::fabs(v));
    if (top > 1e-6f)
        for (float& v : b.data) v *= peak / top;
    // Few-millisecond fades at both ends: never a click at start or stop.
    size_t fade = std::min(b.data.size() / 2, size_t(b.rate / 200));
    // The fade is 5 ms, 220 samples at 44100 Hz, and at most half the clip so the two ends never
    // overlap. The first and last samples become 0.
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        b.data[i] *= g;
        b.data[b.data.size() - 1 - i] *= g;
    }
    // Moves the samples out, since returning through the reference would copy them; the buffer
    // must not be used afterwards.
    return std::move(b.data);
}

// Twelve semitones double the frequency; 3 gives about 523 Hz, the C above A4.
float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, float(semitonesFromA4) / 12.f); }

std::vector<float> Music(int rate) {
    // Four bars of 4/4 at 112 bpm in C major: a bell-like melody over soft triangle bass.
    const float beat = 60.f / 112.f;
    Buffer b(rate, 16 * beat);
    // (beat, length in beats, semitones from A4)
    struct N {
        float at, len;
        int pitch;
    };
    const N melody[] = {{0, 1, 3},    {1, 0.5f, 7},  {1.5f, 0.5f, 10}, {2, 1, 15},  {3, 1, 14},
                        {4, 1, 12},   {5, 0.5f, 10}, {5.5f, 0.5f, 7},  {6, 2, 10},
                        {8, 1, 5},    {9, 0.5f, 8},  {9.5f, 0.5f, 12}, {10, 1, 17}, {11, 1, 15},
                        {12, 1, 14},  {13, 0.5f, 12}, {13.5f, 0.5f, 10}, {14, 1.5f, 7}};
    // Notes ring for 1.6 times their written length and overlap the next. The last starts at beat
    // 14 and lasts 2.4 beats, so this 16-beat buffer cuts it at the end.
    for (const N& n : melody) Tone(b, n.at * beat, n.len * beat * 1.6f, Note(n.pitch), Note(n.pitch), 0.5f, Wave::Bell, 0.01f, 4.f);
    const int bass[] = {-21, -16, -26, -19};  // C3 F3 G2 D3... one per bar
    // Beats one and three of a bar play the root, two and four the fifth, 7 semitones up.
    for (int bar = 0; bar < 4; ++bar)
        for (int k = 0; k < 4; ++k)
            Tone(b, (bar * 4 + k) * beat, beat * 0.9f, Note(bass[bar] + (k % 2 ? 7 : 0)), Note(bass[bar] + (k % 2 ? 7 : 0)),
                 0.35f, Wave::Triangle, 0.02f, 3.f);
    // Melody tails past the loop wrap around to the start, so the loop is seamless.
    Buffer tail(rate, 18 * beat);
    // The melody is rendered again with room for its ending at beat 16.4; only what lies past beat
    // 16 is used, added to the start of the loop.
    for (const N& n : melody) Tone(tail, n.at * beat, n.len * beat * 1.6f, Note(n.pitch), Note(n.pitch), 0.5f, Wave::Bell, 0.01f, 4.f);
    for (size_t i = b.data.size(); i < tail.data.size(); ++i) b.data[i - b.data.size()] += tail.data[i];
    float top = 0;
    for (float v : b.data) top = std::max(top, std::fabs(v));
    // Scaled after the wrap, since the added tail can raise the peak. The end fades of Finish are
    // left out because they would dip the sound at each repeat.
    for (float& v : b.data) v *= AudioSynth::kMusicPeak / std::max(top, 1e-6f);
    return std::move(b.data);
}

}  // namespace

// Layers overlap by their start times, and each buffer is long enough for its last one: in "win"
// the fourth note starts at 0.27 s, lasts 1.3 and ends at 1.57 of 1.6.
std::vector<float> AudioSynth::Make(const std::string& name, int rate) {
    if (name == "music") return Music(rate);
    if (name == "slash") {  // swish then a soft thud
        Buffer b(rate, 0.36f);
        // The long attack makes the noise swell before it dies away, while the rising cutoff
        // brightens it.
        Hiss(b, 0.f, 0.2f, 800.f, 4000.f, 1.f, 0.08f, 3.f);
        Tone(b, 0.14f, 0.2f, 140.f, 55.f, 0.9f, Wave::Sine, 0.004f, 6.f);
        Hiss(b, 0.14f, 0.08f, 600.f, 200.f, 0.4f, 0.002f, 6.f, 7);
        return Finish(b, kEffectPeak);
    }
    if (name == "blood") {  // pickup sparkle: quick rising blips
        Buffer b(rate, 0.42f);
        const float f[] = {1318.5f, 1760.f, 2093.f, 2637.f};
        for (int i = 0; i < 4; ++i) Tone(b, 0.05f * float(i), 0.22f, f[i], f[i], 1.f - 0.15f * float(i), Wave::Sine, 0.003f, 6.f);
        return Finish(b, kEffectPeak * 0.85f);
    }
    if (name == "claim") {  // two friendly notes up
        Buffer b(rate, 0.4f);
        Tone(b, 0.f, 0.2f, Note(3), Note(3), 1.f, Wave::Triangle, 0.005f, 4.f);
        Tone(b, 0.1f, 0.3f, Note(10), Note(10), 1.f, Wave::Triangle, 0.005f, 4.f);
        return Finish(b, kEffectPeak);
    }
    if (name == "powerup") {  // rising arpeggio with a shimmer
        Buffer b(rate, 0.65f);
        const int steps[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i) {
            float f = Note(steps[i]);
            Tone(b, 0.08f * float(i), 0.35f, f, f * 1.01f, 1.f, Wave::Sine, 0.005f, 4.f);
            // A quieter layer an octave above each note, at a quarter of its gain.
            Tone(b, 0.08f * float(i), 0.3f, f * 2, f * 2, 0.25f, Wave::Sine, 0.005f, 5.f);
        }
        return Finish(b, kEffectPeak);
    }
    if (name == "bomb") {  // muffled boom
        Buffer b(rate, 0.8f);
        Hiss(b, 0.f, 0.8f, 900.f, 120.f, 1.f, 0.004f, 5.f, 3);
        Tone(b, 0.f, 0.6f, 90.f, 35.f, 0.8f, Wave::Sine, 0.004f, 4.f);
        return Finish(b, kEffectPeak);
    }
    if (name == "hero_die") {  // low tumble down
        Buffer b(rate, 0.95f);
        const int steps[] = {-14, -17, -21, -26};
        for (int i = 0; i < 4; ++i) {
            float f = Note(steps[i]);
            Tone(b, 0.18f * float(i), 0.3f, f, f * 0.94f, 1.f, Wave::Triangle, 0.006f, 4.f);
            Hiss(b, 0.18f * float(i), 0.08f, 400.f, 150.f, 0.3f, 0.002f, 6.f, uint32_t(11 + i));
        }
        return Finish(b, kEffectPeak);
    }
    if (name == "win") {  // bell chime chord, rolled
        Buffer b(rate, 1.6f);
        const int steps[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i) Tone(b, 0.09f * float(i), 1.3f, Note(steps[i]), Note(steps[i]), 1.f, Wave::Bell, 0.004f, 5.f);
        return Finish(b, kEffectPeak);
    }
    if (name == "lose") {  // soft falling minor line
        Buffer b(rate, 1.2f);
        const int steps[] = {-2, -6, -9};
        for (int i = 0; i < 3; ++i) Tone(b, 0.28f * float(i), 0.55f, Note(steps[i]), Note(steps[i]) * 0.98f, 1.f, Wave::Triangle, 0.01f, 3.f);
        return Finish(b, kEffectPeak * 0.9f);
    }
    if (name == "click") {  // a short soft tick
        Buffer b(rate, 0.06f);
        Tone(b, 0.f, 0.05f, 1400.f, 900.f, 1.f, Wave::Sine, 0.001f, 8.f);
        Hiss(b, 0.f, 0.02f, 3000.f, 1000.f, 0.2f, 0.001f, 8.f, 5);
        return Finish(b, kEffectPeak * 0.7f);
    }
    return {};
}

// Must match the names Make handles: All and Audio::ClipNames read this list, while Make compares
// the strings itself.
const std::vector<std::string>& AudioSynth::Names() {
    static const std::vector<std::string> names{"slash", "blood", "claim", "powerup", "bomb",
                                                "hero_die", "win", "lose", "click", "music"};
    return names;
}

std::map<std::string, std::vector<float>> AudioSynth::All(int rate) {
    std::map<std::string, std::vector<float>> out;
    for (const auto& n : Names()) out[n] = Make(n, rate);
    return out;
}

}  // namespace engine

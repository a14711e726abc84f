#pragma once
// The game's sounds, made from tones, noise and envelopes. Mono, -1..1, at `rate` Hz.
// Effects peak at about a third of full scale and music lower, so nothing is harsh or loud;
// every clip starts and ends at silence (no clicks), and the music loops seamlessly.

#include <map>
#include <string>
#include <vector>

namespace engine {

class AudioSynth {
public:
    static std::map<std::string, std::vector<float>> All(int rate);
    static std::vector<float> Make(const std::string& name, int rate);  // empty for unknown names
    static const std::vector<std::string>& Names();

    static constexpr float kEffectPeak = 0.35f;
    static constexpr float kMusicPeak = 0.22f;
};

}  // namespace engine

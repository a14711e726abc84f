#pragma once
// Bursts and streams of small shapes: blood, sparkles, dust, snow, fireflies.
//
// Plays on enable when playOnAwake. Advances with scaled time (useUnscaledTime for effects that
// must run while the game is paused). Particles live in world space by default, so moving the
// emitter leaves the trail behind; with worldSpace = false they follow the node.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Shape.h"

namespace engine {

class ParticleSystem : public Drawable {
public:
    struct Burst {
        float time = 0;  // seconds into each cycle
        int count = 10;
    };
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0, lifetime = 1;
        float size = 1, rotation = 0, spin = 0;
        int shape = 0;
    };

    ParticleSystem();

    // --- emission -------------------------------------------------------------------
    float duration = 1.f;       // one cycle
    bool loop = false;
    bool playOnAwake = true;
    float emissionRate = 0.f;   // particles per second while playing
    std::vector<Burst> bursts;
    float emitRadius = 0.f;     // particles start anywhere in this disc around the node
    Vec2 emitBox{};             // or in this box (full size), when non-zero
    int maxParticles = 500;

    // --- each particle ----------------------------------------------------------------
    Vec2 startLifetime{0.6f, 1.0f};  // random between x and y
    Vec2 startSpeed{1.f, 3.f};
    float direction = 90.f;          // degrees, 90 = up
    float spread = 360.f;            // full cone angle in degrees around direction
    Vec2 startSize{0.1f, 0.2f};      // world units (the shape's unit size is scaled by it)
    Vec2 startRotation{0.f, 0.f};    // degrees
    Vec2 spinSpeed{0.f, 0.f};        // degrees per second
    Vec2 gravity{0.f, -9.8f};        // world units per second²
    float drag = 0.f;                // fraction of the velocity lost per second
    Vec2 sizeOverLife{1.f, 1.f};     // multiplier at birth and at death
    Color startColor = Color(1, 1, 1, 1);
    Color endColor = Color(1, 1, 1, 0);  // colour fades towards this over the life
    std::vector<Shape> shapes;       // the particle looks (unit size), one picked per particle
    bool worldSpace = true;
    bool useUnscaledTime = false;
    // Destroys the node once the system has stopped and its last particle is gone (a burst
    // left behind in the scene frees itself).
    bool destroyWhenDone = false;

    // --- control ----------------------------------------------------------------------
    void Play();                  // restarts the cycle
    void Stop(bool clear = false);  // stops emitting; live particles finish unless clear
    void Clear() { particles_.clear(); }
    void Emit(int count);
    void Simulate(float seconds);  // advances by hand (also what Update does)
    void SetSeed(uint32_t seed) { rng_.seed(seed); }

    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    size_t ParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& Particles() const { return particles_; }

    void OnEnable() override;
    void Update() override;
    void Draw(RenderContext& ctx) override;

private:
    float Range(Vec2 r);
    std::vector<Particle> particles_;
    std::mt19937 rng_{0x5EED};
    bool playing_ = false;
    float elapsed_ = 0.f;
    float emitDebt_ = 0.f;
    size_t nextBurst_ = 0;
};

}  // namespace engine

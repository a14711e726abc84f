/*
 * Emits, moves and draws short-lived shapes. Update hands the frame time to Simulate, which fires
 * due bursts, adds the steady stream, handles the end of the cycle, then moves and ages the
 * particles and removes the expired ones. Draw only reads the result. All randomness comes from
 * rng_, so the order of the draws in Emit is part of what a seed reproduces.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"

namespace engine {

ParticleSystem::ParticleSystem() {
    shapes.push_back(Shape::Circle({}, 0.5f, Color(1, 1, 1, 1)));
    sortingLayer = SortingLayer::Effect;
}

float ParticleSystem::Range(Vec2 r) {
    // Equal or reversed bounds give x and use up no random number; the distribution requires its
    // lower bound not to exceed the upper.
    if (r.y <= r.x) return r.x;
    return std::uniform_real_distribution<float>(r.x, r.y)(rng_);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    playing_ = true;
    elapsed_ = 0.f;
    emitDebt_ = 0.f;
    nextBurst_ = 0;
    // nextBurst_ only moves forward through the list, so bursts must be in time order.
    std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Node* node = GetNode();
    const Affine2 toWorld = node ? node->LocalToWorld() : Affine2{};
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        Particle p;
        Vec2 local{};
        if (emitBox.x > 0 || emitBox.y > 0) {
            local = {(unit(rng_) - 0.5f) * emitBox.x, (unit(rng_) - 0.5f) * emitBox.y};
        } else if (emitRadius > 0) {
            // The square root spreads particles evenly over the area: a draw of 0.25 gives half
            // the radius, and that inner disc holds a quarter of the area.
            float a = unit(rng_) * 2 * kPi, r = emitRadius * std::sqrt(unit(rng_));
            local = {std::cos(a) * r, std::sin(a) * r};
        }
        float angle = (direction + (unit(rng_) - 0.5f) * spread) * kDeg2Rad;
        Vec2 velocity = Vec2{std::cos(angle), std::sin(angle)} * Range(startSpeed);
        if (worldSpace) {
            p.position = toWorld.Apply(local);
            p.velocity = velocity;
        } else {
            p.position = local;
            p.velocity = velocity;
        }
        // The floor keeps Draw's division of age by lifetime away from zero.
        p.lifetime = std::max(Range(startLifetime), 1e-3f);
        p.size = Range(startSize);
        p.rotation = Range(startRotation);
        p.spin = Range(spinSpeed);
        p.shape = shapes.empty() ? 0 : int(rng_() % shapes.size());
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f) return;
    if (playing_) {
        elapsed_ += dt;
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < elapsed_) Emit(bursts[nextBurst_++].count);
        if (emissionRate > 0) {
            // Carries the fraction of a particle between steps. At 10 per second and steps of
            // 0.016 the debt grows by 0.16; the seventh step reaches 1.12, emits one and keeps
            // 0.12.
            emitDebt_ += emissionRate * dt;
            int n = int(emitDebt_);
            emitDebt_ -= float(n);
            Emit(n);
        }
        if (elapsed_ >= duration) {
            if (loop && duration > 0) {
                // The overshoot carries into the next cycle: with duration 1, an elapsed 1.05
                // becomes 0.05, and bursts earlier than that fire in this same step.
                elapsed_ = std::fmod(elapsed_, duration);
                nextBurst_ = 0;
                while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < elapsed_) Emit(bursts[nextBurst_++].count);
            } else {
                playing_ = false;
            }
        }
    }
    // Held at zero so that a large drag or a long step stops a particle instead of reversing it.
    const float keep = std::max(0.f, 1.f - drag * dt);
    for (Particle& p : particles_) {
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    if (destroyWhenDone && !IsAlive()) Node::Destroy(GetNode());
}

void ParticleSystem::Draw(RenderContext& ctx) {
    if (particles_.empty() || shapes.empty()) return;
    const Affine2 base = worldSpace ? Affine2{} : GetNode()->LocalToWorld();
    for (const Particle& p : particles_) {
        float t = Clamp01(p.age / p.lifetime);
        float size = p.size * Lerp(sizeOverLife.x, sizeOverLife.y, t);
        if (size <= 0.f) continue;
        Color c = Color::Lerp(startColor, endColor, t);
        if (c.a <= 0.f) continue;
        // The modulo keeps the index in range if shapes was shortened after the particle was
        // emitted.
        ctx.DrawShape(shapes[size_t(p.shape) % shapes.size()], base * Affine2::TRS(p.position, p.rotation, {size, size}), c);
    }
}

}  // namespace engine

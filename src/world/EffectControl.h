#pragma once
// Lasting effects on one entity (bee poison on the hero): at most one record per source, one
// visual per effect kind, and the once-per-turn poison tick the turn's rules resolved.

#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "presentation/Effect.h"

class Entity;

struct EffectData {
    engine::Ref<Entity> source;
    Effect effect = Effect::NONE;

    EffectData() = default;
    EffectData(Entity* source_, Effect effect_);
};

class EffectControl : public engine::Component {
public:
    engine::Ref<Entity> entity;
    std::vector<EffectData> effectDatas;
    std::map<Effect, engine::Ref<engine::Node>> particles;

    void AddEffect(EffectData e);
    void RemoveEffect(Entity* source);
    // The poison tick: `amount` off the entity (the turn's poison step says how much, from the
    // strongest bee whose poison works on it).
    void _Update(int amount);

private:
    Entity* GetEntity();
    void ShowParticle(Effect effect);
};

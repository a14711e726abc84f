#pragma once
// The particle template drawn while an effect of one kind lasts.

#include <string>

#include "presentation/Effect.h"

struct EffectParticle {
    Effect effect = Effect::NONE;
    // Template name (engine::Prefabs); empty for none.
    std::string particleTemplate;
};

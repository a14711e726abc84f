#pragma once
// The built-in looks of the combat effects, registered as templates under these names:
// "Effect/BloodDrop", "Effect/MinusText", "Effect/BuffFlash" (with its "Buff" animation) and
// "Effect/BeePoison". A scene may register its own template under the same name first.

#include <string>

#include "presentation/Effect.h"

namespace engine {
class Node;
class SkeletonData;
}

class EffectTemplates {
public:
    static constexpr const char* BloodDrop = "Effect/BloodDrop";
    static constexpr const char* MinusText = "Effect/MinusText";
    static constexpr const char* BuffFlash = "Effect/BuffFlash";
    static constexpr const char* BeePoison = "Effect/BeePoison";

    // Registers every built-in template that is not registered yet.
    static void RegisterAll();
    // Instantiates a template, registering the built-in ones first; null for an unknown name.
    static engine::Node* Instantiate(const std::string& name, engine::Node* parent);
    static std::string ParticleTemplate(Effect effect);
    // Restarts every particle system in the subtree.
    static void RestartParticles(engine::Node* node);
    static constexpr float kBuffDuration = 0.8f;
};

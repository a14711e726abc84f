#pragma once
// The backdrop: a set of looks (sky with distant hills, ground, ambient particles) that changes
// every changeBgDuration levels, wrapping around after the last set. Without records from the
// scene it builds the four built-in sets: meadow, desert, snow and dusk.

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/render/Shape.h"
#include "foundation/Singleton.h"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

struct BGData {
    std::string name;
    std::vector<engine::Shape> bg;    // sky and distant hills, around the camera
    std::vector<engine::Shape> land;  // the ground strip under the towers
    engine::Ref<engine::Node> particleObject;
    engine::Ref<engine::ParticleSystem> particle;
};

class BGController : public Singleton<BGController> {
public:
    std::vector<BGData> bgDatas;
    int changeBgDuration = 5;
    std::vector<engine::Ref<engine::SpriteRenderer>> lands;
    std::vector<engine::Ref<engine::SpriteRenderer>> bgs;
    int lastMapDataIndex = -1;
    // The backdrop in use; null before the first UpdateBG.
    const BGData* currentBGData() const;

    // Top of the ground in world units, and how far the ground strip reaches to the right.
    float groundY = -0.1f;
    float groundLength = 60.f;
    // The current level number (from 1); LevelController's unless replaced.
    std::function<int()> currentLevel;

    void Awake() override;
    void LateUpdate() override;

    // Index of the backdrop for a level number (from 1).
    int IndexForLevel(int level) const;
    void UpdateBG();
    void ShowEffect();
    void HideEffect();

    // Builds the four built-in sets and their renderers under this node (once).
    void BuildDefaultBackdrops();

private:
    engine::Ref<engine::Node> skyRoot;  // follows the camera
};

#pragma once
// Bursts of blood droplets from dying enemies and their flight into the hero. Droplets live in
// one Box2D world stepped at the engine's fixed steps, so they follow the time scale. Droplets
// are pooled: a burst makes new ones only when every existing one is in use.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "foundation/Singleton.h"

class b2World;
class BloodEffect;

class BloodEffectController : public Singleton<BloodEffectController> {
public:
    BloodEffectController();
    ~BloodEffectController() override;

    // Template of one droplet (a node with a BloodEffect); the built-in look by default.
    std::string templateName = "Effect/BloodDrop";
    int limitBloodEachTime = 10;
    int seperateByStrength = 15;
    std::vector<engine::Ref<BloodEffect>> pools;
    int bloodSoundCount = 0;
    double lastPlayCollectSound = 0;
    int limitSound = 3;
    float gravity = -9.8f;
    // Plays the collect sound; SoundController's unless replaced.
    std::function<void()> collectSound;

    void SetMaxStrength(int strength);
    // Droplets for an enemy of this strength: strength / seperateByStrength, at least one, at
    // most limitBloodEachTime (none when that limit is 0 or less).
    int DropletCount(int strength) const;
    void SpawnBlood(int strength, engine::Vec3 pos, engine::Ref<engine::Node> target);
    void MoveBloodToPlayer();
    void HideAll();
    void PlayBloodSound();
    BloodEffect* GetAvailable();
    size_t VisibleCount() const;

    b2World* World() { return world.get(); }

    // Registers the built-in droplet template (idempotent).
    static void RegisterTemplates();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StepPhysics(float dt);
    std::unique_ptr<b2World> world;
    bool hooked = false;
};

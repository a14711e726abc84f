/*
 * Owns the droplet pool and the physics world the droplets fly in. SpawnBlood turns strength into
 * a count and launches that many droplets from GetAvailable; the fixed step hook moves them until
 * MoveBloodToPlayer sends them homing. Each arrival calls back into PlayBloodSound, which limits
 * how many are heard.
 */
#include "presentation/BloodEffectController.h"

#include <box2d/box2d.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "presentation/BloodEffect.h"
#include "presentation/EffectTemplates.h"
#include "presentation/SoundController.h"

using engine::Ref;
using engine::Vec3;

BloodEffectController::BloodEffectController() = default;
// The hook captures this, so it must not outlive the object; hooked keeps it from being removed
// twice.
BloodEffectController::~BloodEffectController() {
    if (hooked) engine::Engine::Get().RemoveFixedStepHook(this);
}

void BloodEffectController::Awake() {
    Singleton<BloodEffectController>::Awake();
    world = std::make_unique<b2World>(b2Vec2(0.f, gravity));
    engine::Engine::Get().AddFixedStepHook(this, [this](float dt) { StepPhysics(dt); });
    hooked = true;
}

void BloodEffectController::OnDestroy() {
    if (hooked) engine::Engine::Get().RemoveFixedStepHook(this);
    hooked = false;
    // Bodies die with the world, so the pointers are cleared before the reset; otherwise a droplet
    // destroyed later would pass a dangling body to DestroyBody. GetEvenIfDestroying also reaches
    // droplets already being torn down.
    for (auto& ref : pools)
        if (auto* drop = ref.GetEvenIfDestroying()) drop->body = nullptr;
    world.reset();
}

namespace {
// Box2D times every step and island with the wall clock, dozens of reads a step: a world whose
// droplets all rest or home (kinematic, moved by hand) has nothing to simulate.
bool AnythingFlies(b2World& world) {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody && b->IsAwake()) return true;
    return false;
}
}  // namespace

void BloodEffectController::StepPhysics(float dt) {
    if (!world || dt <= 0.f || !AnythingFlies(*world)) return;
    world->SetGravity(b2Vec2(0.f, gravity));
    // Six velocity and two position iterations per step.
    world->Step(dt, 6, 2);
    for (auto& ref : pools)
        if (auto* drop = ref.Get()) drop->SyncFromBody();
}

void BloodEffectController::SetMaxStrength(int strength) {
    // A maximum of 150 with a limit of 10 gives 15 strength per droplet. A maximum below the limit
    // gives 0, which DropletCount treats as one droplet.
    seperateByStrength = limitBloodEachTime != 0 ? strength / limitBloodEachTime : 0;
}

int BloodEffectController::DropletCount(int strength) const {
    // At 15 per droplet, strength 45 gives 3, strength 7 rounds down to 0 and is raised to 1, and
    // strength 400 gives 26, cut to a limit of 10.
    int raw = seperateByStrength > 0 ? strength / seperateByStrength : 1;
    if (raw < 1) return 1;
    if (raw > limitBloodEachTime) return std::max(0, limitBloodEachTime);
    return raw;
}

// The returned droplet is still inactive and counts as free, so the caller must Show it before
// asking again or it gets the same one.
BloodEffect* BloodEffectController::GetAvailable() {
    for (auto& ref : pools)
        if (auto* drop = ref.Get(); drop && drop->IsAvailable()) return drop;
    engine::Node* n = EffectTemplates::Instantiate(templateName, GetNode());
    if (!n) return nullptr;
    auto* drop = n->GetComponent<BloodEffect>();
    if (!drop) drop = n->AddComponent<BloodEffect>();
    n->SetActive(false);
    if (world) {
        b2BodyDef def;
        // Kinematic while pooled, so an idle droplet neither falls nor keeps the world stepping.
        def.type = b2_kinematicBody;
        def.fixedRotation = true;
        drop->body = world->CreateBody(&def);
    }
    drop->owner = this;
    pools.push_back(drop);
    return drop;
}

void BloodEffectController::SpawnBlood(int strength, Vec3 pos, Ref<engine::Node> target) {
    int count = DropletCount(strength);
    for (int i = 0; i < count; ++i) {
        BloodEffect* drop = GetAvailable();
        if (!drop) return;
        drop->Show(pos, target);
    }
}

void BloodEffectController::MoveBloodToPlayer() {
    for (auto& ref : pools)
        if (auto* drop = ref.Get(); drop && !drop->IsAvailable()) drop->Move();
}

void BloodEffectController::HideAll() {
    for (auto& ref : pools)
        if (auto* drop = ref.Get()) drop->Hide();
}

size_t BloodEffectController::VisibleCount() const {
    size_t n = 0;
    for (auto& ref : pools)
        if (auto* drop = ref.Get(); drop && !drop->IsAvailable()) ++n;
    return n;
}

// With a limit of 3, the first three arrivals are heard and later ones are only counted. Silent
// arrivals do not touch the timestamp, so Update clears the count once more than a second has
// passed since the last audible one.
void BloodEffectController::PlayBloodSound() {
    ++bloodSoundCount;
    if (bloodSoundCount > limitSound) return;
    lastPlayCollectSound = engine::Time::time;
    if (collectSound)
        collectSound();
    else if (auto* sound = SoundController::Instance())
        sound->PlayerCollectBlood();
}

void BloodEffectController::Update() {
    if (engine::Time::time - lastPlayCollectSound > 1.0 && bloodSoundCount > limitSound) bloodSoundCount = 0;
}

void BloodEffectController::RegisterTemplates() { EffectTemplates::RegisterAll(); }

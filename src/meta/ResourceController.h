#pragma once
// The scene's look-up tables: skin records, entity templates, the floating minus text, effect
// particles and captive records. Filled when the scene is built; never changed while it runs.

#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "meta/EffectParticle.h"
#include "meta/NPCDataSO.h"
#include "meta/ResourceDefineSO.h"
#include "meta/SkinData.h"
#include "meta/SkinType.h"

class ResourceController : public Singleton<ResourceController> {
public:
    // Starts with the shipped tables (LoadDefaults); a scene or test may replace any of them.
    ResourceController() { LoadDefaults(); }

    ResourceDefineSO resourceDefineSO;
    // Template name (engine::Prefabs) of the floating strength-loss text.
    std::string minusTextTemplate;
    std::vector<SkinData> skinDatas;
    std::vector<EffectParticle> effectParticles;
    NPCDataSO npcDataSO;

    // First match in list order, or null.
    const SkinData* GetSkinData(SkinType type) const;
    // Exact, case-sensitive name; null for "zoro" or an unknown name.
    const SkinData* GetSkinData(const std::string& skinName) const;
    // The record the hero wears for a stored name: that skin's, else DEFAULT's with a warning
    // (so a stale or broken "LastSkin" still leaves the hero drawable); null only without a
    // DEFAULT record.
    const SkinData* GetWearableSkinData(const std::string& skinName) const;
    // Null when there are no records, or none for that level.
    const NPCData* GetNPCData(int level) const;
    // Particle template of an effect kind; empty for none.
    std::string GetEffectParticle(Effect effect) const;

    // The shipped tables: every skin with its looks (templates registered here), the default
    // entity table, the minus text, the bee particle names and the
    // captives (templates registered here).
    void LoadDefaults();

    static constexpr const char* kMinusTextTemplate = "MinusStrengthText";
    static constexpr const char* kBeeParticleTemplate = "Effect/BEE";
};

/*
 * Look-ups here are linear scans that stop at the first match, so the order of a table decides
 * which duplicate wins. Skin and captive look-ups return pointers into the vectors themselves:
 * replacing or growing a table, as LoadDefaults does, leaves pointers handed out earlier dangling.
 */
#include "meta/ResourceController.h"

#include "engine/Log.h"
#include "meta/captives/Captives.h"
#include "meta/looks/HeroLooks.h"

const SkinData* ResourceController::GetSkinData(SkinType type) const {
    for (const SkinData& data : skinDatas)
        if (data.skinType == type) return &data;
    return nullptr;
}

const SkinData* ResourceController::GetSkinData(const std::string& skinName) const {
    for (const SkinData& data : skinDatas)
        if (ToString(data.skinType) == skinName) return &data;
    return nullptr;
}

// The warning appears only when the fallback is used. An empty name takes the same path, since it
// matches no record.
const SkinData* ResourceController::GetWearableSkinData(const std::string& skinName) const {
    if (const SkinData* data = GetSkinData(skinName)) return data;
    engine::Log::Warning("Skin '{}' has no record; wearing DEFAULT", skinName);
    return GetSkinData(SkinType::DEFAULT);
}

const NPCData* ResourceController::GetNPCData(int level) const {
    if (npcDataSO.npcDatas.empty()) return nullptr;
    for (const NPCData& data : npcDataSO.npcDatas)
        if (data.level == level) return &data;
    return nullptr;
}

std::string ResourceController::GetEffectParticle(Effect effect) const {
    for (const EffectParticle& particle : effectParticles)
        if (particle.effect == effect) return particle.particleTemplate;
    return {};
}

// Assigns whole tables, so entries a scene put in before the call are lost.
void ResourceController::LoadDefaults() {
    resourceDefineSO = ResourceDefineSO::Default();
    minusTextTemplate = kMinusTextTemplate;
    skinDatas = HeroLooks::SkinRecords();
    effectParticles = {{Effect::BEE, kBeeParticleTemplate}};
    npcDataSO = Captives::Records();
}

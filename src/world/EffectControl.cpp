/*
 * Keeps the records of who has put a lasting effect on an entity, and shows or hides the matching
 * particles. AddEffect writes a record and turns the bee visual on; RemoveEffect erases records
 * and turns it off after the last bee. The damage tick does not read the records: its amount comes
 * from the caller.
 */
#include "world/EffectControl.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "presentation/EffectTemplates.h"
#include "world/Entity.h"

using engine::Node;
using engine::Ref;

EffectData::EffectData(Entity* source_, Effect effect_) : source(source_), effect(effect_) {}

Entity* EffectControl::GetEntity() {
    if (!entity.Get()) entity = GetComponent<Entity>();
    return entity.Get();
}

void EffectControl::AddEffect(EffectData e) {
    GetEntity();
    // A second effect from the same source is dropped, even one of another kind.
    for (const auto& d : effectDatas)
        if (d.source == e.source) return;
    effectDatas.push_back(e);
    if (e.effect == Effect::BEE) ShowParticle(Effect::BEE);
}

void EffectControl::ShowParticle(Effect effect) {
    // A visual made earlier is only hidden, so it is switched on and restarted instead of being
    // built again.
    auto it = particles.find(effect);
    if (it != particles.end())
        if (Node* n = it->second.Get()) {
            n->SetActive(true);
            EffectTemplates::RestartParticles(n);
            return;
        }
    Entity* owner = GetEntity();
    Node* parent = owner ? owner->GetNode() : GetNode();
    Node* n = EffectTemplates::Instantiate(EffectTemplates::ParticleTemplate(effect), parent);
    if (!n) return;
    n->SetLocalPosition({0.f, 0.f, 0.f});
    particles[effect] = n;
}

void EffectControl::RemoveEffect(Entity* source) {
    bool removedBee = false;
    Ref<Entity> key(source);
    std::erase_if(effectDatas, [&](const EffectData& d) {
        // A destroyed source reads as null; its records go with the first removal after it.
        bool match = d.source == key || d.source.IsNull();
        if (match && d.effect == Effect::BEE) removedBee = true;
        return match;
    });
    // A bee without a record here still leads to the check below.
    if (source && source->entityType == EntityType::BEE) removedBee = true;
    if (!removedBee) return;
    // With two bees poisoning, removing one leaves the visual on; removing the second hides it.
    bool beeLeft = std::any_of(effectDatas.begin(), effectDatas.end(),
                               [](const EffectData& d) { return d.effect == Effect::BEE; });
    if (beeLeft) return;
    auto it = particles.find(Effect::BEE);
    if (it != particles.end())
        if (Node* n = it->second.Get()) n->SetActive(false);
}

void EffectControl::_Update(int amount) {
    Entity* target = GetEntity();
    if (!target) return;
    Ref<Entity> self(target);
    target->ReceiveDamage(amount, [self] {
        if (auto* e = self.Get()) e->UpdateHpText();
    }, EntityType::BEE);
}

/*
 * AddEffect first looks the enemy up in dict by node id; only when no live effect is found there
 * does TakeEffect pick a hidden one from listEffect or instantiate a new one. The completion
 * handed to SetAnimation hides the node, which is what frees it for TakeEffect, and drops its dict
 * entry.
 */
#include "presentation/PriestBuffEffectController.h"

#include "engine/Node.h"
#include "presentation/EffectTemplates.h"
#include "presentation/SkeletonAnimator.h"

using engine::Node;
using engine::Ref;

SkeletonAnimator* PriestBuffEffectController::EffectOn(const Node* target) const {
    if (!target) return nullptr;
    auto it = dict.find(target->GetId());
    return it == dict.end() ? nullptr : it->second.Get();
}

SkeletonAnimator* PriestBuffEffectController::TakeEffect() {
    // An inactive node is the only mark of a free effect; refs to destroyed effects yield null and
    // are passed over.
    for (auto& ref : listEffect)
        if (auto* e = ref.Get(); e && !e->GetNode()->ActiveSelf()) return e;
    Node* n = EffectTemplates::Instantiate(templateName, GetNode());
    if (!n) return nullptr;
    auto* effect = n->GetComponent<SkeletonAnimator>();
    if (!effect) effect = n->AddComponent<SkeletonAnimator>();
    listEffect.push_back(effect);
    return effect;
}

void PriestBuffEffectController::AddEffect(Node* enemyNode) {
    if (!enemyNode) return;
    const engine::ObjectRegistry::Id key = enemyNode->GetId();
    if (auto it = dict.find(key); it != dict.end()) {
        // A repeated buff does not restart the animation, so the first completion still ends it.
        if (SkeletonAnimator* shown = it->second.Get()) {
            shown->GetNode()->SetActive(true);
            shown->GetNode()->SetParent(enemyNode, true);
            shown->GetNode()->SetPosition(enemyNode->Position());
            return;
        }
        dict.erase(it);  // destroyed together with its last enemy
    }
    SkeletonAnimator* effect = TakeEffect();
    if (!effect) return;
    Node* n = effect->GetNode();
    n->SetActive(true);
    dict[key] = effect;
    n->SetParent(enemyNode, true);
    n->SetPosition(enemyNode->Position());

    Ref<PriestBuffEffectController> self(this);
    Ref<SkeletonAnimator> effectRef(effect);
    effect->SetAnimation(AnimationDefine::ActionAnimation::Buff, [self, effectRef, key] {
        if (auto* e = effectRef.Get()) {
            e->GetNode()->SetActive(false);
            e->GetNode()->SetParent(nullptr, true);
        }
        if (auto* s = self.Get()) {
            auto it = s->dict.find(key);
            // After ClearEffect the enemy may get a second effect while the first still plays; the
            // comparison stops the older completion from erasing the newer entry.
            if (it != s->dict.end() && it->second == effectRef) s->dict.erase(it);
        }
    }, false, kBuffSpeed);
}

void PriestBuffEffectController::RegisterTemplates() { EffectTemplates::RegisterAll(); }

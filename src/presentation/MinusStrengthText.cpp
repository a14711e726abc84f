#include "presentation/MinusStrengthText.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "engine/Node.h"
#include "engine/render/TextLabel.h"
#include "foundation/Utils.h"
#include "presentation/EffectTemplates.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

std::vector<Ref<MinusStrengthText>>& MinusStrengthText::allInstance() {
    static std::vector<Ref<MinusStrengthText>> instances;
    return instances;
}

void MinusStrengthText::Awake() {
    if (!textMesh.Get()) textMesh = GetComponent<engine::TextLabel>();
    auto& all = allInstance();
    std::erase_if(all, [](const Ref<MinusStrengthText>& r) { return r.IsNull(); });
    all.push_back(this);
}

void MinusStrengthText::OnDestroy() {
    moveTween.Kill();
    fadeTween.Kill();
}

bool MinusStrengthText::InUse() const { return GetNode() && GetNode()->ActiveSelf(); }

void MinusStrengthText::Show(int number, Vec3 pos, bool isMoveToLeft) {
    engine::Node* node = GetNode();
    node->SetActive(true);
    moveTween.Kill();
    fadeTween.Kill();
    if (!textMesh.Get()) textMesh = GetComponent<engine::TextLabel>();
    engine::TextLabel* label = textMesh.Get();
    if (label && !_bindColor) {
        _color = label->color;
        _bindColor = true;
    }
    // Widened first: negating the lowest int would overflow.
    if (label) {
        label->SetText(std::to_string(-static_cast<int64_t>(number)));
        label->color = _color;
    }
    Vec3 start = pos + Vec3(0.f, 0.4f, 0.f);
    node->SetPosition(start);
    float r1 = Utils::RandomRange(0.3f, 0.5f);
    float r2 = Utils::RandomRange(0.3f, 0.5f);
    Vec3 to(start.x + (isMoveToLeft ? -r1 : r1), start.y - r2, start.z);

    Ref<MinusStrengthText> self(this);
    moveTween = Tween::Move(node, to, kMoveDuration).OnComplete([self] {
        auto* s = self.Get();
        if (!s) return;
        engine::TextLabel* l = s->textMesh.Get();
        if (!l) {
            s->ReturnToPool();
            return;
        }
        Ref<engine::TextLabel> labelRef(l);
        s->fadeTween = Tween::Value(l->color.a, 0.f, kFadeDuration,
                                    [labelRef](float a) {
                                        if (auto* lb = labelRef.Get()) lb->color.a = a;
                                    })
                           .SetTarget(l)
                           .OnComplete([self] {
                               if (auto* t = self.Get()) t->ReturnToPool();
                           });
    });
}

void MinusStrengthText::ReturnToPool() {
    moveTween.Kill();
    fadeTween.Kill();
    GetNode()->SetActive(false);
}

MinusStrengthText* MinusStrengthText::Spawn(int number, Vec3 pos, bool isMoveToLeft) {
    MinusStrengthText* text = nullptr;
    for (auto& ref : allInstance())
        if (auto* t = ref.Get(); t && !t->InUse()) {
            text = t;
            break;
        }
    if (!text) {
        engine::Node* n = EffectTemplates::Instantiate(templateName, nullptr);
        if (!n) return nullptr;
        text = n->GetComponent<MinusStrengthText>();
        if (!text) text = n->AddComponent<MinusStrengthText>();
    }
    text->Show(number, pos, isMoveToLeft);
    return text;
}

void MinusStrengthText::Clean() {
    for (auto& ref : allInstance())
        if (auto* t = ref.Get()) t->ReturnToPool();
}

std::vector<MinusStrengthText*> MinusStrengthText::Instances() {
    std::vector<MinusStrengthText*> out;
    for (auto& ref : allInstance())
        if (auto* t = ref.Get()) out.push_back(t);
    return out;
}

void MinusStrengthText::RegisterTemplates() { EffectTemplates::RegisterAll(); }

/*
 * Shows pooled floating loss numbers and keeps them off other texts. Spawn reuses an inactive
 * instance or instantiates the template, then Show picks a starting spot, drifts the text, fades
 * it and returns it to the pool. All instances share one list, through which each finds the paths
 * of the others. KeepClear queues a single pass after the late updates, in which texts covered by
 * a badge step aside.
 */
#include "presentation/MinusStrengthText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/TextLabel.h"
#include "foundation/Utils.h"
#include "presentation/EffectTemplates.h"
#include "presentation/TextMetrics.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

std::vector<Ref<MinusStrengthText>>& MinusStrengthText::allInstance() {
    static std::vector<Ref<MinusStrengthText>> instances;
    // The pool's copies belong to one game's scene.
    static const engine::ResetHook forget("MinusStrengthText", [] { instances.clear(); });
    return instances;
}

void MinusStrengthText::Awake() {
    if (!textMesh.Get()) textMesh = GetComponent<engine::TextLabel>();
    auto& all = allInstance();
    // Drops references to destroyed instances, so the shared list doesn't grow with dead entries.
    std::erase_if(all, [](const Ref<MinusStrengthText>& r) { return r.IsNull(); });
    all.push_back(this);
}

void MinusStrengthText::OnDestroy() {
    moveTween.Kill();
    fadeTween.Kill();
}

// The node's active flag is the pool's only bookkeeping: active means busy, inactive means free
// for Spawn.
bool MinusStrengthText::InUse() const { return GetNode() && GetNode()->ActiveSelf(); }

// Restarts the text completely, so an instance still moving or fading can be shown again; both old
// tweens are killed before they could write to the new run.
void MinusStrengthText::Show(int number, Vec3 pos, bool isMoveToLeft) {
    engine::Node* node = GetNode();
    node->SetActive(true);
    moveTween.Kill();
    fadeTween.Kill();
    if (!textMesh.Get()) textMesh = GetComponent<engine::TextLabel>();
    engine::TextLabel* label = textMesh.Get();
    // The colour is remembered on the first show only, before a fade has touched it. Later shows
    // restore it, since a finished fade leaves alpha at 0.
    if (label && !_bindColor) {
        _color = label->color;
        _bindColor = true;
    }
    // Widened first: negating the lowest int would overflow.
    if (label) {
        label->SetText(std::to_string(-static_cast<int64_t>(number)));
        label->color = _color;
    }
    Vec3 start = pos + Vec3(0.f, kRise, 0.f);
    float r1 = Utils::RandomRange(0.3f, 0.5f);
    float r2 = Utils::RandomRange(0.3f, 0.5f);
    // With both random values at 0.4, a text moving left drifts by (-0.4, -0.12).
    Vec3 drift(isMoveToLeft ? -r1 : r1, -r2 * kFallShare, 0.f);
    // Neighbours struck at once (a star strike, the hero and his opponent) keep apart: the
    // text starts beside or below the others' paths.
    path = PathFor(label ? label->text : std::string(), label ? label->fontSize : 0.f, start, drift);
    std::vector<engine::Rect> taken;
    for (auto& ref : allInstance())
        if (MinusStrengthText* other = ref.Get(); other && other != this && other->InUse()) taken.push_back(other->path);
    // Every other visible label in the scene counts as an obstacle too. Pooled texts are skipped
    // here because their whole paths were added above.
    for (engine::TextLabel* text : engine::Scene::Current().FindComponents<engine::TextLabel>()) {
        if (text == label || !text->IsActiveAndEnabled() || text->text.empty() || text->GetComponent<MinusStrengthText>()) continue;
        taken.push_back(WorldBox(*text));
    }
    // Returns the shared area rather than yes or no, so crowded spots can be ranked.
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
        float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        return w > 0.f && h > 0.f ? w * h : 0.f;
    };
    float best = -1.f;
    Vec3 chosen{};
    // Steps as large as the text, so one step clears a text of the same size.
    const float stepX = std::max(kDodge, path.w - std::fabs(drift.x)), stepY = std::max(kDodgeDown, path.h - std::fabs(drift.y));
    // Tries up to 20 offsets, starting with the unmoved one, then sideways, then lower and higher
    // rows. The first with no overlap wins at once; if none is free, the least covered is used,
    // and a tie keeps the earlier one.
    for (float dy : {0.f, -stepY, stepY, -2.f * stepY})
        for (float dx : {0.f, stepX, -stepX, 2.f * stepX, -2.f * stepX}) {
            Vec3 offset{dx, dy, 0.f};
            engine::Rect p = Shifted(path, offset);
            float hit = 0.f;
            for (const auto& o : taken) hit += overlap(p, o);
            if (best < 0.f || hit < best) {
                best = hit;
                chosen = offset;
            }
            if (hit <= 0.f) goto placed;
        }
placed:
    start = start + chosen;
    // Stored already shifted, because the next text to be shown reads this path as an obstacle.
    path = Shifted(path, chosen);
    node->SetPosition(start);
    from = start;
    this->drift = drift;
    dodge = {};
    progress = 0.f;

    Ref<MinusStrengthText> self(this);
    // Each step rebuilds the position from its parts instead of adding to the current one, so a
    // dodge made by StepAside midway survives the next tween step.
    moveTween = Tween::Value(0.f, 1.f, kMoveDuration,
                             [self](float t) {
                                 auto* s = self.Get();
                                 if (!s) return;
                                 s->progress = t;
                                 s->GetNode()->SetPosition(s->from + s->drift * t + s->dodge);
                             })
                    .SetTarget(node)
                    .OnComplete([self] {
        auto* s = self.Get();
        if (!s) return;
        engine::TextLabel* l = s->textMesh.Get();
        // Without a label there is nothing to fade, so the instance is freed straight away.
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

void MinusStrengthText::LateUpdate() { KeepClear(); }

// The box the text will still sweep from where it is now. With a drift of -0.4 and progress 0.25,
// -0.3 is left to go; once the move is done it is just the text's own box. Empty without a label.
engine::Rect MinusStrengthText::Remaining() const {
    const engine::TextLabel* label = textMesh.Get();
    if (!label) return {};
    return PathFor(label->text, label->fontSize, GetNode()->Position(), drift * (1.f - progress));
}

void MinusStrengthText::KeepClear() {
    // The flag makes repeated requests before the pass collapse into one, and its address doubles
    // as the hook's key. The hook clears the flag and removes itself before working, so the next
    // request can queue again.
    if (keepClearDue || !engine::Engine::Get().Watched()) return;
    keepClearDue = true;
    engine::Engine::Get().SetLateUpdateHook(&keepClearDue, [] {
        keepClearDue = false;
        engine::Engine::Get().RemoveLateUpdateHook(&keepClearDue);
        KeepClearNow();
    });
}

void MinusStrengthText::KeepClearNow() {
    bool any = false;
    for (auto& ref : allInstance())
        if (MinusStrengthText* t = ref.Get(); t && t->InUse()) any = true;
    // Leaves before the scene-wide label search when no loss text is showing.
    if (!any) return;
    std::vector<engine::Rect> badges;
    for (engine::TextLabel* text : engine::Scene::Current().FindComponents<engine::TextLabel>()) {
        if (!text->IsActiveAndEnabled() || text->text.empty() || text->color.a <= 0.01f || text->GetComponent<MinusStrengthText>())
            continue;
        badges.push_back(WorldBox(*text));
    }
    for (auto& ref : allInstance())
        if (MinusStrengthText* t = ref.Get(); t && t->InUse()) t->StepAside(badges);
}

// Moves only when a badge covers the remaining path; touching another loss text alone doesn't
// trigger it. The empty box from Remaining also stops here, so label is not null further down.
void MinusStrengthText::StepAside(const std::vector<engine::Rect>& badges) {
    auto hits = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    engine::Rect rest = Remaining();
    if (rest.w <= 0.f || std::none_of(badges.begin(), badges.end(), [&](const engine::Rect& b) { return hits(rest, b); }))
        return;
    // The new spot must also avoid the other loss texts, at their current positions, including
    // those already moved in this pass.
    std::vector<engine::Rect> taken = badges;
    for (auto& ref : allInstance())
        if (MinusStrengthText* other = ref.Get(); other && other != this && other->InUse()) taken.push_back(other->Remaining());
    const engine::TextLabel* label = textMesh.Get();
    const float w = TextMetrics::NumberWidth(label->text, label->fontSize), h = label->fontSize * TextMetrics::kLineHeight;
    const float stepX = std::max(kDodge, w / 2.f), stepY = std::max(kDodgeDown, h / 2.f);
    // The nearest spot clear of every badge and loss text; up first, as a loss rises from a hit.
    Vec3 best{};
    float bestCost = -1.f;
    for (int ky : {0, 1, -1, 2, -2, 3, 4})
        for (int kx : {0, 1, -1, 2, -2, 3, -3}) {
            if (kx == 0 && ky == 0) continue;
            Vec3 offset{float(kx) * stepX, float(ky) * stepY, 0.f};
            engine::Rect p = Shifted(rest, offset);
            if (std::any_of(taken.begin(), taken.end(), [&](const engine::Rect& o) { return hits(p, o); })) continue;
            // Squared distance decides: with the minimum steps of 0.38 and 0.22, one step up costs
            // 0.0484, one sideways 0.1444 and two up 0.1936. Equal costs keep the earlier
            // candidate, so up beats down and right beats left.
            float cost = offset.x * offset.x + offset.y * offset.y;
            if (bestCost < 0.f || cost < bestCost) {
                bestCost = cost;
                best = offset;
            }
        }
    // No clear spot among the candidates: the text stays where it is.
    if (bestCost < 0.f) return;
    // The step goes into dodge for the move tween's later steps and into path for texts shown
    // later. The node is also moved directly, since a fading text has no move tween left to apply
    // it.
    dodge = dodge + best;
    path = Shifted(path, best);
    GetNode()->SetPosition(GetNode()->Position() + best);
}

// Bounds of the text box, centred on its position, at both ends of the drift. A text 0.6 wide
// starting at x 1 with drift -0.4 spans 0.3 to 1.3.
engine::Rect MinusStrengthText::PathFor(const std::string& text, float fontSize, Vec3 start, Vec3 drift) {
    float w = TextMetrics::NumberWidth(text, fontSize), h = fontSize * TextMetrics::kLineHeight;
    float x0 = std::min(start.x, start.x + drift.x) - w / 2.f, x1 = std::max(start.x, start.x + drift.x) + w / 2.f;
    float y0 = std::min(start.y, start.y + drift.y) - h / 2.f, y1 = std::max(start.y, start.y + drift.y) + h / 2.f;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Goes through the node's world transform, so a scaled label is measured at the size it has in the
// world.
engine::Rect MinusStrengthText::WorldBox(const engine::TextLabel& text) {
    float w = TextMetrics::NumberWidth(text.text, text.fontSize), h = text.fontSize * TextMetrics::kLineHeight;
    return engine::TransformedBounds(text.GetNode()->LocalToWorld(), {-w / 2.f, -h / 2.f}, {w / 2.f, h / 2.f});
}

engine::Rect MinusStrengthText::Shifted(const engine::Rect& r, Vec3 by) { return {r.x + by.x, r.y + by.y, r.w, r.h}; }

// Killing both tweens lets Clean call this in the middle of a move or fade. The instance stays in
// the shared list for reuse.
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
        // The new instance isn't added to the list here, because Awake does that. Returns null
        // when the template name is unknown.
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

// Idle pooled instances are included as well as visible ones; destroyed ones are left out.
std::vector<MinusStrengthText*> MinusStrengthText::Instances() {
    std::vector<MinusStrengthText*> out;
    for (auto& ref : allInstance())
        if (auto* t = ref.Get()) out.push_back(t);
    return out;
}

void MinusStrengthText::RegisterTemplates() { EffectTemplates::RegisterAll(); }

/*
 * Celebrates a win with two separate pieces: a ribbon on the canvas that pops in by scale, and a
 * burst of confetti in the world at the hero. Build creates both and leaves them idle, Play
 * restarts both from the beginning, and Hide takes both away. The two run on unscaled time, so
 * they stay together during slow motion. Each is reached through a checked reference, so if one is
 * gone the other still works.
 */
#include "presentation/VictoryCelebration.h"

#include "engine/Node.h"
#include "engine/render/Drawable.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Tween;
using engine::Vec3;

namespace {
// Above the towers, below the level badge: the framing keeps the floors under reference row 112.
constexpr float kBannerY = 250.f;
// The confetti starts above the hero's head.
constexpr float kConfettiRise = 1.2f;
}  // namespace

void VictoryCelebration::Play(Vec3 heroWorld) {
    if (Node* b = banner.Get()) {
        b->SetActive(true);
        // Running tweens must end before the scale is reset, or an earlier one could go on writing
        // to it and spoil the pop from zero.
        dropTween.Kill();
        Tween::KillTarget(b);
        b->SetLocalScale(Vec3(0.f, 0.f, 0.f));
        // Interface time: slow motion never drags the ribbon.
        dropTween = Tween::Scale(b, 1.f, kDropSeconds).SetEase(engine::Ease::OutBack).SetUpdate(true);
    }
    if (auto* ps = confetti.Get()) {
        Node* n = ps->GetNode();
        n->SetActive(true);
        n->SetPosition(heroWorld + Vec3(0.f, kConfettiRise, 0.f));
        // Old particles go first, so a replay starts clean and leftovers don't use up the
        // maxParticles limit.
        ps->Clear();
        ps->Emit(kConfettiCount);
    }
}

void VictoryCelebration::Hide() {
    // This may stop the ribbon at a partial scale, which does no harm because Play starts again
    // from zero.
    dropTween.Kill();
    if (Node* b = banner.Get()) b->SetActive(false);
    if (auto* ps = confetti.Get()) ps->Clear();
}

// Reports the ribbon only: confetti still in the air doesn't count, and a hidden canvas makes this
// false.
bool VictoryCelebration::IsShown() const {
    const Node* b = banner.Get();
    return b && b->ActiveInHierarchy();
}

VictoryCelebration* VictoryCelebration::Build(Node* canvas, Node* world) {
    Node* root = Node::Create("VictoryCelebration", canvas);
    auto* celebration = root->AddComponent<VictoryCelebration>();

    // The ribbon hangs from the canvas and the confetti from the world, not from the component's
    // own node, so deactivating that node hides neither.
    Node* ribbon = Node::Create("Banner", canvas);
    engine::UIImage* face = UiStyle::Face(ribbon, {400.f, 104.f}, UiStyle::kGold, UiStyle::kGoldDark, 26.f);
    face->SetAnchor({0.5f, 0.f});
    face->SetPosition({0.f, kBannerY});
    face->outlineWidth = 4.f;
    face->shadowBlur = 14.f;
    face->raycastTarget = false;  // it shows over the battle and takes no press
    // Ribbon tails folded behind both ends (element space: pixels, y down).
    const Color tail = UiStyle::kGoldDark;
    const Color ink = Color::Hex(0x2B2140);
    // The sign mirrors one outline to both ends. On the right it runs from x = 196, 4 pixels
    // inside the face's edge at 200, out to 250, with the swallowtail notch cut back to 232.
    for (float s : {-1.f, 1.f}) {
        face->icon.push_back(Shape::Polygon({{s * 196.f, -30.f}, {s * 250.f, -22.f}, {s * 232.f, 6.f}, {s * 250.f, 34.f},
                                             {s * 196.f, 34.f}},
                                            tail)
                                 .WithOutline(3.f, ink));
    }
    engine::UIText* title = UiStyle::PhraseLabel(ribbon, "Title", "VICTORY", {360.f, 88.f}, 60.f);
    title->color = Color(1, 1, 1, 1);
    title->outlineWidth = 4.f;
    ribbon->SetActive(false);
    celebration->banner = ribbon;

    Node* burst = Node::Create("Confetti", world);
    auto* ps = burst->AddComponent<engine::ParticleSystem>();
    // With this and loop off, the burst waits for the Emit in Play.
    ps->playOnAwake = false;
    ps->loop = false;
    ps->emitRadius = 0.25f;
    ps->startLifetime = {1.4f, 2.0f};
    ps->startSpeed = {2.5f, 5.f};
    ps->direction = 90.f;
    ps->spread = 150.f;
    ps->gravity = {0.f, -4.5f};
    ps->drag = 1.2f;
    ps->startSize = {0.13f, 0.22f};
    ps->spinSpeed = {-360.f, 360.f};
    ps->startRotation = {0.f, 360.f};
    ps->startColor = Color(1, 1, 1, 1);
    // Pieces end their life still at 0.35 alpha, so they vanish from a faint state and not from
    // full transparency.
    ps->endColor = Color(1, 1, 1, 0.35f);
    ps->maxParticles = 200;
    ps->useUnscaledTime = true;
    for (uint32_t hex : {0xF6C445u, 0x5CC96Bu, 0x58B7F0u, 0xFF7A9Au, 0xB48CF2u})
        ps->shapes.push_back(Shape::RoundedRect({0.f, 0.f}, {1.f, 0.55f}, 0.1f, Color::Hex(hex)));
    ps->sortingLayer = engine::SortingLayer::Effect;
    celebration->confetti = ps;
    return celebration;
}

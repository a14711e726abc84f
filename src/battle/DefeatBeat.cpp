/*
 * Darkens the battle and puffs dust when the hero falls. Update polls the GameController's hero;
 * Begin starts two tweens, a veil fade in real time and a landing call in game time, and End kills
 * both and hides the veil. Build makes the veil and the component that drives it on separate
 * nodes.
 */
#include "battle/DefeatBeat.h"

#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/ui/UIImage.h"
#include "presentation/PopupLose.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;

namespace {
constexpr engine::Color kVeilColor{0.32f, 0.03f, 0.08f, 0.f};
}

void DefeatBeat::Update() {
    GameController* gc = GameController::Instance();
    Player* hero = gc ? gc->Hero() : nullptr;
    if (!playing) {
        if (hero && !hero->IsAlive) Begin(hero);
        return;
    }
    // The popup has its own veil; a new attempt brings a new hero.
    PopupLose* lose = gc ? gc->Screens().popupLose.Get() : nullptr;
    if ((lose && lose->IsShown()) || !fallen.Get() || hero != fallen.Get()) End();
}

void DefeatBeat::Begin(Player* hero) {
    playing = true;
    fallen = hero;
    if (engine::UIImage* v = veil.Get()) {
        v->GetNode()->SetActive(true);
        v->color = kVeilColor;
        Ref<engine::UIImage> veilRef(v);
        // A fade still running would write its own alpha over the new one, so it is killed before
        // the next starts from 0.
        fadeTween.Kill();
        fadeTween = Tween::Value(0.f, kVeilAlpha, kVeilSeconds,
                                 [veilRef](float a) {
                                     if (auto* im = veilRef.Get()) im->color.a = a;
                                 })
                        .SetUpdate(true)
                        .SetTarget(v->GetNode());
    }
    Ref<Player> heroRef(hero);
    landTween.Kill();
    // Game time: the slow motion of the fall stretches it as it stretches the animation.
    landTween = Tween::DelayedCall(kLandSeconds, [heroRef] {
        // The hero is looked up when the call fires, half a second of game time later, so the dust
        // appears where he is then and not where he was hit.
        Player* p = heroRef.Get();
        GameController* gc = GameController::Instance();
        if (p && gc) gc->PlayJumpEffect(p->Position());
    }, false);
}

void DefeatBeat::End() {
    playing = false;
    fallen = nullptr;
    fadeTween.Kill();
    // Stops a pending puff from playing after the beat has ended.
    landTween.Kill();
    if (engine::UIImage* v = veil.Get()) v->GetNode()->SetActive(false);
}

DefeatBeat* DefeatBeat::Build(engine::Node* canvas) {
    engine::Node* n = engine::Node::Create("DefeatVeil", canvas);
    auto* image = n->AddComponent<engine::UIImage>();
    image->Stretch();
    image->cornerRadius = 0.f;
    image->color = kVeilColor;
    // The veil covers the full screen, so it must not catch presses.
    image->raycastTarget = false;
    n->SetSiblingIndex(0);  // over the battle, under the HUD and every popup
    n->SetActive(false);
    auto* beat = engine::Node::Create("DefeatBeat")->AddComponent<DefeatBeat>();
    beat->veil = image;
    return beat;
}

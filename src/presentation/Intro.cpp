/*
 * Runs the opening and closing circle transition by tweening the mask node's scale. Show and Close
 * each store a callback, activate the node and hand over to Play, whose tween ends in OnOpened or
 * OnClosed. Opening then hides the node, while closing leaves it active so the screen stays
 * covered.
 */
#include "presentation/Intro.h"

#include "engine/Node.h"
#include "engine/ui/UIElement.h"
#include "presentation/IrisMask.h"

using engine::Node;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

void Intro::Show(std::function<void()> callback) {
    onShowed = std::move(callback);
    GetNode()->SetActive(true);
    if (auto* mask = circleMask.Get()) mask->SetLocalScale(Vec3(0.f, 0.f, 1.f));
    Play(IntroState::Open);
}

void Intro::Close(std::function<void()> callback) {
    onClosed = std::move(callback);
    GetNode()->SetActive(true);
    Play(IntroState::Close);
}

// The transition runs on real time: it must finish while the game is slowed after a death.
void Intro::Play(IntroState s) {
    // One handle serves both directions, so the running transition is killed before the next one
    // starts.
    animTween.Kill();
    state = s;
    Node* mask = circleMask.Get();
    Ref<Intro> self(this);
    if (s == IntroState::Default) return;
    float to = s == IntroState::Open ? openScale : 0.f;
    float seconds = s == IntroState::Open ? openDuration : closeDuration;
    // Holds a Ref rather than a raw pointer, so an Intro destroyed before the end is simply
    // skipped.
    auto end = [self, s] {
        auto* i = self.Get();
        if (!i) return;
        if (s == IntroState::Open)
            i->OnOpened();
        else
            i->OnClosed();
    };
    // With no mask there is nothing to scale, but the callback still arrives after the same delay.
    if (!mask) {
        animTween = Tween::DelayedCall(seconds, end, true);
        return;
    }
    // Closing starts from the fully open hole, whatever scale an earlier transition left.
    if (s == IntroState::Close) mask->SetLocalScale(Vec3(openScale, openScale, 1.f));
    animTween = Tween::Scale(mask, Vec3(to, to, 1.f), seconds)
                    .SetEase(s == IntroState::Open ? engine::Ease::InQuad : engine::Ease::OutQuad)
                    .SetUpdate(true)
                    .OnComplete(end);
}

void Intro::OnOpened() {
    // State is reset before the callback, so a Close started inside it leaves state at Close and
    // the check below keeps the node active. The local copy keeps the running function alive if
    // that callback calls Show, which overwrites onShowed.
    state = IntroState::Default;
    auto callback = onShowed;
    if (callback) callback();
    // The callback may have started the next transition; only an idle one is put away.
    if (state == IntroState::Default) GetNode()->SetActive(false);
}

void Intro::OnClosed() {
    state = IntroState::Default;
    auto callback = onClosed;
    if (callback) callback();
}

Intro* Intro::Build(Node* canvas) {
    Node* root = Node::Create("Intro", canvas);
    auto* frame = root->AddComponent<engine::UIElement>();
    frame->Stretch();
    Node* maskNode = Node::Create("CircleMask", root);
    auto* mask = maskNode->AddComponent<IrisMask>();
    mask->size = {2.f, 2.f};
    auto* intro = root->AddComponent<Intro>();
    intro->circleMask = maskNode;
    root->SetActive(false);
    return intro;
}

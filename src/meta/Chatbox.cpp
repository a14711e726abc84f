/*
 * Pops a speech bubble in from zero size and starts its typing only when the tween completes;
 * Finish cuts both short.
 */
#include "meta/Chatbox.h"

#include "engine/Node.h"
#include "meta/TextInputEffect.h"

void Chatbox::Show(const std::string& value, bool force) {
    engine::Node* n = GetNode();
    n->SetActive(true);
    n->SetLocalScale({0.f, 0.f, 1.f});
    // Dropped without completing, or an interrupted pop-in would start typing the older text.
    popTween.Kill(false);
    engine::Ref<Chatbox> self(this);
    popTween = engine::Tween::Scale(n, 1.f, kPopDuration).SetEase(engine::Ease::OutBack).OnComplete([self, value, force] {
        if (Chatbox* box = self.Get())
            if (TextInputEffect* typer = box->text.Get()) typer->ShowText(value, force);
    });
}

void Chatbox::Finish() {
    // A hidden bubble must not start typing.
    if (!IsShown()) return;
    popTween.Kill(true);  // completing the pop-in starts the typing
    if (TextInputEffect* typer = text.Get()) typer->Finish();
}

void Chatbox::Show() { GetNode()->SetActive(true); }

void Chatbox::Hide() { GetNode()->SetActive(false); }

bool Chatbox::IsShown() const { return GetNode()->ActiveInHierarchy(); }

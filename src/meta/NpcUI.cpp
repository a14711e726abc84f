/*
 * Scales the picture in and hands the text to the bubble when the tween completes; Hide works the
 * other way round. Both use one tween handle, so each stops the motion under way before starting
 * its own.
 */
#include "meta/NpcUI.h"

#include "engine/Node.h"
#include "meta/Chatbox.h"

void NpcUI::ShowText(const std::string& text) {
    engine::Node* n = GetNode();
    n->SetLocalScale({0.f, 0.f, 1.f});
    moveTween.Kill(false);
    engine::Ref<NpcUI> self(this);
    moveTween = engine::Tween::Scale(n, 1.f, kPopDuration).SetEase(engine::Ease::OutBack).OnComplete([self, text] {
        if (NpcUI* ui = self.Get())
            if (Chatbox* box = ui->chatbox.Get()) box->Show(text, false);
    });
}

void NpcUI::Hide(Action onComplete) {
    if (Chatbox* box = chatbox.Get()) box->Hide();
    moveTween.Kill(false);
    moveTween = engine::Tween::Scale(GetNode(), 0.f, kHideDuration).OnComplete(std::move(onComplete));
}

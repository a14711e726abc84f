/*
 * Slides the content node instead of scaling the picture, and keeps the name hidden during both
 * moves. The slide in ends by showing the name and the line, the slide out by running the caller's
 * callback.
 */
#include "meta/NpcUIDaruka.h"

#include "engine/Node.h"
#include "engine/ui/UIText.h"
#include "meta/Chatbox.h"

void NpcUIDaruka::ShowText(const std::string& text) {
    if (auto* label = nameText.Get()) label->GetNode()->SetActive(false);
    engine::Node* content = moveContent.Get();
    if (!content) return;
    moveTween.Kill(false);
    startPosition = content->LocalPosition();
    // With a resting x of 0, the content jumps to -1000 and slides back to 0.
    content->SetLocalPosition(startPosition + kEnterFrom);
    engine::Ref<NpcUIDaruka> self(this);
    moveTween = engine::Tween::LocalMove(content, startPosition, kSlideDuration).OnComplete([self, text] {
        NpcUIDaruka* ui = self.Get();
        if (!ui) return;
        if (auto* label = ui->nameText.Get()) label->GetNode()->SetActive(true);
        if (Chatbox* box = ui->chatbox.Get()) box->Show(text, false);
    });
}

void NpcUIDaruka::Hide(Action onComplete) {
    if (auto* label = nameText.Get()) label->GetNode()->SetActive(false);
    if (Chatbox* box = chatbox.Get()) box->Hide();
    engine::Node* content = moveContent.Get();
    if (!content) {
        // Without content there is nothing to move, so the callback runs at once; a caller that
        // closes its popup there would otherwise stay open.
        if (onComplete) onComplete();
        return;
    }
    moveTween.Kill(false);
    moveTween = engine::Tween::LocalMove(content, content->LocalPosition() + kLeaveBy, kSlideDuration)
                    .OnComplete(std::move(onComplete));
}

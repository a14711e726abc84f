/*
 * Shows a phrase in a pill for a moment: Show picks the key, activates the node and arms a timer
 * that deactivates it. The node's own active flag is the shown state, so there is no second flag
 * to keep in step.
 */
#include "presentation/SoundSign.h"

#include "engine/Node.h"
#include "engine/Timers.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"

void SoundSign::Show(bool soundOn) {
    shownKey = soundOn ? kOnKey : kOffKey;
    if (auto* text = label.Get()) text->SetKey(shownKey);
    GetNode()->SetActive(true);
    // Without this, a second call at 1.0 s would still be hidden by the first timer at 1.2 s
    // instead of staying until 2.2 s.
    engine::Timers::Cancel(hideTimer);
    engine::Ref<SoundSign> self(this);
    hideTimer = engine::Timers::After(kShowSeconds, [self] {
        if (auto* s = self.Get()) s->GetNode()->SetActive(false);
    }, engine::Timers::Clock::Real, this);
}

bool SoundSign::IsShown() const { return GetNode()->ActiveSelf(); }

void SoundSign::OnDestroy() { engine::Timers::Cancel(hideTimer); }

SoundSign* SoundSign::Build(engine::Node* canvas) {
    engine::Node* root = engine::Node::Create("SoundSign", canvas);
    // Under the top band's buttons, over the floors; it takes no presses.
    engine::UIImage* face = UiStyle::Face(root, {260.f, 64.f}, UiStyle::kPanel, UiStyle::kPanelDark, 32.f);
    // Both anchors sit at the top centre, so the 150 below counts down from the canvas's top edge.
    face->anchorMin = face->anchorMax = {0.5f, 0.f};
    face->SetPosition({0.f, 150.f});
    face->raycastTarget = false;
    engine::UIText* text = UiStyle::PhraseLabel(root, "Label", kOnKey, {230.f, 50.f}, 30.f);
    auto* sign = root->AddComponent<SoundSign>();
    sign->label = text->GetNode()->GetComponent<engine::LocalizedText>();
    root->SetActive(false);
    return sign;
}

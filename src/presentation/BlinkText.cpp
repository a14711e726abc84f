#include "presentation/BlinkText.h"

#include "engine/Node.h"
#include "engine/ui/UIText.h"

void BlinkText::Start() {
    auto* text = GetComponent<engine::UIText>();
    if (!text) return;
    engine::Ref<engine::UIText> target(text);
    tween = engine::Tween::Value(text->color.a, _startValue, _speed,
                                 [target](float a) {
                                     if (auto* t = target.Get()) {
                                         t->color.a = a;
                                         t->outlineColor.a = a;
                                     }
                                 })
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::Linear)
                .SetUpdate(true)
                .SetTarget(GetNode());
}

void BlinkText::OnDestroy() { tween.Kill(); }

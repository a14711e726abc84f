#include "presentation/BlinkImage.h"

#include "engine/Node.h"
#include "engine/ui/UIImage.h"

void BlinkImage::Start() {
    auto* image = GetComponent<engine::UIImage>();
    if (!image) return;
    engine::Ref<engine::UIImage> target(image);
    tween = engine::Tween::Value(image->color.a, _startValue, _speed,
                                 [target](float a) {
                                     if (auto* i = target.Get()) i->color.a = a;
                                 })
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::Linear)
                .SetUpdate(true)
                .SetTarget(GetNode());
}

void BlinkImage::OnDestroy() { tween.Kill(); }

/*
 * Start hands the image's current alpha and a setter to Run; without an image no tween starts.
 */
#include "presentation/BlinkImage.h"

#include "engine/Node.h"
#include "engine/ui/UIImage.h"

void BlinkImage::Start() {
    auto* image = GetComponent<engine::UIImage>();
    if (!image) return;
    engine::Ref<engine::UIImage> target(image);
    Run(image->color.a, [target](float a) {
        if (auto* i = target.Get()) i->color.a = a;
    });
}

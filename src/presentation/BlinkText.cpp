/*
 * Start hands the text's alpha to Run with a setter that fades the outline together with the
 * letters.
 */
#include "presentation/BlinkText.h"

#include "engine/Node.h"
#include "engine/ui/UIText.h"

void BlinkText::Start() {
    auto* text = GetComponent<engine::UIText>();
    if (!text) return;
    engine::Ref<engine::UIText> target(text);
    Run(text->color.a, [target](float a) {
        if (auto* t = target.Get()) {
            t->color.a = a;
            t->outlineColor.a = a;
        }
    });
}

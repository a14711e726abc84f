#pragma once
// The menu's loading bar: a rounded track with a fill that grows from the left, value 0 to 1.

#include "engine/Object.h"
#include "engine/Component.h"

namespace engine {
class UIImage;
}

class LoadingBar : public engine::Component {
public:
    engine::Ref<engine::UIImage> fill;
    float width = 360.f;  // the fill's width at value 1

    float Value() const { return value; }
    void SetValue(float v);

    // A bar of `width` × `height` pixels on a new child of parent.
    static LoadingBar* Build(engine::Node* parent, float width, float height);

private:
    float value = 0.f;
};
